/*
 * Works out who must hold one stored message, files its entries, and takes back the holds that led
 * to none. `Plan` turns the nodes into places and groups them by owner in `mailboxes_`, from which
 * the holder fields for the message's record come. `Deliver` files an entry for each place and
 * notes in the same mailboxes where one may exist. `ReleaseUnfiled` goes by those notes alone, so
 * after a delivery it must be called on the same object.
 */
#include "messages/sending/delivery.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "core/lists/entry_lookup.h"
#include "core/lists/record_fields.h"
#include "core/progress.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "messages/sending/reserved_message.h"
#include "platform/sync_workers.h"
#include "store/io/statistics.h"

namespace ko {

Delivery::Delivery(Session& session) : session_(&session), sender_(session.UserEntryId()) {}

ApiResult<Delivery> Delivery::Plan(Session& session, std::span<const RecipientEntry> nodes) {
  Delivery delivery(session);
  for (const RecipientEntry& node : nodes) {
    if (!node.IsFiled()) continue;
    KO_ASSIGN_OR_RETURN(const Place place, delivery.PlaceOf(node));
    KO_RETURN_IF_ERROR(delivery.AddPlace(place));
  }
  // Tested on the holders and not on the nodes, so it also catches a list in which no node is
  // filed.
  if (delivery.holder_fields_.empty()) return ApiError::kNoRecipient;
  return delivery;
}

// Finds the mailbox and the folder in it for one node. A folder lies in the sender's mailbox, and
// other nodes go to an inbox. For a board, the container is only a directory entry, whose parent
// field names the real owner.
ApiResult<Delivery::Place> Delivery::PlaceOf(const RecipientEntry& node) const {
  if (node.IsFolder()) return Place{node, sender_, node.value};
  if (!node.IsBoard()) return Place{node, node.container, kInboxFolder};
  KO_ASSIGN_OR_RETURN(const RecordId board,
                      ReadRecordNumber(session_->GetPostOfficeHandle(),
                                       {kDirectoryFile, node.container}, FieldTag::kParent));
  return Place{node, board, kInboxFolder};
}

ApiError Delivery::AddPlace(const Place& place) {
  Mailbox& mailbox = mailboxes_[place.owner];
  // `operator[]` has just made the mailbox if the owner is new, with a count of 0.
  const bool is_new = mailbox.place_count == 0;
  // Two listings of one board lead to the same place.
  if (!is_new && place.owner != sender_) return ApiError::kOk;
  // Only the sender can get past 1. With a copy in his inbox and one in his log folder he has two
  // places and a count of 2, but his holder fields are built just once.
  ++mailbox.place_count;
  places_.push_back(place);
  return is_new ? BuildHolderFields(place.owner, mailbox) : ApiError::kOk;
}

// One owner can have entries of both kinds, and is then listed as a holder and as a posted board.
// If owner 7 has only entries without the flag, the fields are a posted board 7 and the post
// office as holder. `mailbox.holds` then stays false, since 7 itself has no hold to give back.
ApiError Delivery::BuildHolderFields(RecordId owner, Mailbox& mailbox) {
  KO_ASSIGN_OR_RETURN(const EntryFlagValues takes,
                      CheckEntryFlagValues(session_->GetPostOfficeHandle(), owner, kOwnTextKind));
  mailbox.holds = takes.some_with;
  if (takes.some_with) holder_fields_.push_back({FieldTag::kHolder, owner});
  if (!takes.some_without) return ApiError::kOk;
  holder_fields_.push_back({FieldTag::kPostedBoard, owner});
  // Several owners may need the post office, but its hold is listed once.
  if (!post_office_.holds) holder_fields_.push_back({FieldTag::kHolder, session_->PostOfficeId()});
  post_office_.holds = true;
  return ApiError::kOk;
}

// Each place's mailbox syncs while the next ones are written, up to so many at once.
constexpr size_t kSyncsBeside = 4;

// Goes on after a failure, so that one bad mailbox does not keep the message from the others. The
// queue holds the filings that were started but not finished, oldest first, and points into
// `places_`, which must not change meanwhile.
ApiError Delivery::Deliver(const Parcel& parcel, ProgressReport& progress) {
  bool all_filed = true;
  std::deque<std::pair<const Place*, FilingInFlight>> in_flight;
  const auto finish_oldest = [&] {
    const Place& place = *in_flight.front().first;
    if (!NoteFiling(place, in_flight.front().second.Finish())) all_filed = false;
    if (kInboxKinds.Contains(place.node.kind)) progress.Step(1);
    in_flight.pop_front();
  };
  {
    // A worker for each mailbox but one, up to kSyncsBeside: places that share a mailbox take
    // turns, and the last place syncs on this thread, beside the others, since nothing is left to
    // overlap it.
    const size_t mailboxes = mailboxes_.size();
    // Six mailboxes give 4 workers, two give 1, and a single one gives none. The queue is emptied
    // before this block ends, so no filing is left when the workers are destroyed.
    SyncWorkers workers(mailboxes > 1 ? std::min(kSyncsBeside, mailboxes - 1) : 0);
    SyncWorkers this_thread(0);
    for (const Place& place : places_) {
      // The sender's own folders share his mailbox, which nothing may touch while it syncs.
      const bool shares_mailbox =
          std::any_of(in_flight.begin(), in_flight.end(),
                      [&](auto& filing) { return filing.first->owner == place.owner; });
      // A full queue gives up only its oldest filing. A shared mailbox empties the queue, since
      // the filing that uses it may be anywhere in it.
      while (!in_flight.empty() && (shares_mailbox || in_flight.size() == kSyncsBeside)) {
        finish_oldest();
        if (!shares_mailbox) break;
      }
      const bool last = &place == &places_.back();
      in_flight.emplace_back(&place, StartFiling(place, parcel, last ? this_thread : workers));
    }
    while (!in_flight.empty()) finish_oldest();
  }
  if (post_office_.holds && !FileForPostOffice(parcel)) all_filed = false;
  return all_filed ? ApiError::kOk : ApiError::kUndeliverable;
}

uint16_t Delivery::FlagsFor(const Place& place, const Parcel& parcel) const {
  if (place.node.IsBoard()) return 0;
  uint16_t flags = 0;
  // Set on each of the sender's entries when he has more than one. `at` relies on `AddPlace`
  // having made the mailbox.
  if (mailboxes_.at(place.owner).place_count > 1) flags |= KO_MESSAGE_SHARED;
  if (place.node.IsFolder()) {
    if (!parcel.unread_in_folders) flags |= KO_MESSAGE_READ;
    const bool is_waiting = session_->IsMobileSession() && place.folder == kOutboxFolder;
    // A folder's entry ends here with its read and shared flags. One in a mobile session's outbox
    // goes on, and gets the priority flags as well.
    if (!is_waiting) return flags;
  }
  if (parcel.receipt_requested && place.node.kind == FieldType::kTo) {
    flags |= KO_MESSAGE_RECEIPT_PENDING;
  }
  return flags | PriorityFlags(parcel.priority);
}

FilingInFlight Delivery::StartFiling(const Place& place, const Parcel& parcel,
                                     SyncWorkers& workers) const {
  // A copy, so that clearing the extra flags for one place does not take them from the next.
  MessageEntryFields fields = parcel.fields;
  fields.flags = FlagsFor(place, parcel);
  if (!place.node.IsFolder()) fields.extra_flags = 0;
  return StartMessageEntry(*session_, place.owner, place.folder, fields, workers);
}

// An entry counts as filed even when a board's counters could not be brought up to it.
bool Delivery::NoteFiling(const Place& place, const Filing& filing) {
  // Kept apart from success: a filing that failed may still have left an entry on disk, and its
  // owner must then keep the hold. The mark is never cleared, so one such place is enough.
  if (filing.may_be_on_disk) mailboxes_.at(place.owner).may_have_entry = true;
  if (filing.entry != 0 && place.node.IsFolder()) filed_copy_ = filing.entry;
  return filing.entry != 0;
}

bool Delivery::FileForPostOffice(const Parcel& parcel) {
  MessageEntryFields fields = parcel.fields;
  fields.size = parcel.text_length;
  fields.extra_flags = 0;
  const Filing filing = AddMessageToBoard(*session_, fields);
  post_office_.may_have_entry = filing.may_be_on_disk;
  return filing.entry != 0;
}

void Delivery::ReleaseUnfiled(ReservedMessage& message) const {
  const auto release = [&message](RecordId owner, const Mailbox& mailbox) {
    // An entry whose hold was taken back could point to text that is gone, so any doubt keeps the
    // hold.
    if (mailbox.holds && !mailbox.may_have_entry) message.GiveUp(owner);
  };
  for (const auto& [owner, mailbox] : mailboxes_) release(owner, mailbox);
  release(session_->PostOfficeId(), post_office_);
}

// The sender's own places do not count as copies. With two users and two post offices that stand
// for 3 and 1 recipients, a message of 1000 bytes gives 4 filed copies, 2 routed copies, 2000
// routed bytes and 4 routed recipients.
void Delivery::CountTraffic(uint32_t message_size) const {
  uint64_t filed = 0;
  uint64_t post_offices = 0;
  uint64_t routed_recipients = 0;
  for (const Place& place : places_) {
    if (place.owner == sender_) continue;
    ++filed;
    if (place.node.kind != kPostOfficeKind) continue;
    ++post_offices;
    routed_recipients += place.node.use_count;
  }

  // A message counts as routed once, however many post offices get it.
  const uint64_t is_routed = std::min<uint64_t>(post_offices, 1);
  const std::pair<StatisticId, uint64_t> counts[] = {
      {StatisticId::kMessagesSubmitted, 1},
      {StatisticId::kBytesSubmitted, message_size},
      {StatisticId::kMessagesStored, 1},
      {StatisticId::kBytesStored, message_size},
      {StatisticId::kRoutedMessagesSubmitted, is_routed},
      {StatisticId::kRoutedMessagesStored, is_routed},
      {StatisticId::kRoutedCopies, post_offices},
      {StatisticId::kRoutedBytes, post_offices * message_size},
      {StatisticId::kRoutedRecipients, routed_recipients},
      {StatisticId::kFiledCopies, filed},
  };
  for (const auto& [id, count] : counts) {
    if (count != 0) CountStatistic(session_->GetPostOfficeHandle(), id, count);
  }
}

}  // namespace ko
