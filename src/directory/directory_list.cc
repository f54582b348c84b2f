/*
 * Walks the directory as its plan lays down, leaving one reserved entry out of lists that may hold
 * boards when the login may not see them all. Move steps over that entry and Count subtracts it,
 * each correcting what the base class gives. The current entry's record is kept between reads
 * until the item or the store's cache view changes. Creating and destroying are handed to
 * functions outside the class.
 */
#include "directory/directory_list.h"

#include "core/session/session.h"
#include "directory/boards/board_rights.h"
#include "directory/directory_operations.h"
#include "directory/entry_as_recipient.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

ApiResult<uint32_t> CountEntryKeys(PostOfficeHandle& store, RecordReference index,
                                   const SearchKeys& prefix = {}) {
  KO_ASSIGN_OR_RETURN(IndexHandle keys, OpenFilteredIndex(store, index, prefix));
  KO_ASSIGN_OR_RETURN(const uint32_t count, keys.CountKeys());
  return count;
}

ApiResult<uint32_t> CountByShortCut(PostOfficeHandle& store, StoreFileId file, CountShortCut what) {
  KO_ASSIGN_OR_RETURN(const uint32_t entries, CountEntryKeys(store, {file, kEntriesByName}));
  KO_ASSIGN_OR_RETURN(const uint32_t others, CountEntryKeys(store, {file, kEntriesByKind}));
  // The index by name holds all entries and the one by kind all but the users, so 100 names and 30
  // kind keys mean 70 users, and 75 with five post offices. The counts are read one after the
  // other and may disagree; the test keeps the unsigned difference from wrapping round.
  const uint32_t users = entries > others ? entries - others : 0;
  if (what == CountShortCut::kUsers) return users;
  KO_ASSIGN_OR_RETURN(
      const uint32_t post_offices,
      CountEntryKeys(store, {file, kEntriesByKind},
                     KeyStartsWith({static_cast<uint32_t>(EntryKind::kPostOffice)})));
  return users + post_offices;
}

// Asks whether the query's own index, prefix and criteria would produce this entry. The two
// statuses for a missing key are an answer of no, while any other failure is passed on as an
// error.
ApiResult<bool> QueryHolds(PostOfficeHandle& store, const RecordQuery& query, RecordId entry) {
  KO_ASSIGN_OR_RETURN(IndexHandle keys, OpenFilteredIndex(store, {kDirectoryFile, query.index},
                                                          query.prefix, query.filter));
  const Status sought = keys.SeekRecordKey(entry);
  if (sought == Status::kKeyNotFound || sought == Status::kNoSuchRecord) return false;
  KO_RETURN_IF_ERROR(sought);
  return true;
}

}  // namespace

ApiResult<std::unique_ptr<DirectoryList>> DirectoryList::Open(Session& session) {
  std::unique_ptr<DirectoryList> list(new DirectoryList(session));
  KO_RETURN_IF_ERROR(list->Init(PlanUsersAndPostOffices(session)));
  return list;
}

ApiResult<std::unique_ptr<DirectoryList>> DirectoryList::OpenFiltered(
    Session& session, const DirectoryFilter& filter) {
  KO_ASSIGN_OR_RETURN(const DirectoryPlan plan, PlanFilteredDirectory(filter));
  std::unique_ptr<DirectoryList> list(new DirectoryList(session));
  KO_RETURN_IF_ERROR(list->Init(plan));
  return list;
}

ApiError DirectoryList::Init(const DirectoryPlan& plan) {
  plan_ = plan;
  return RecordList::Init(plan.query);
}

// An answer of 0 means that nothing is hidden. That is so for a plan without boards, for a list
// that is not public, and for a login that sees all boards.
RecordId DirectoryList::HiddenEntry() const {
  const bool hides = plan_.has_boards && is_public() && !SeesAllBoards(GetSession());
  return hides ? GetSession().ReservedEntryId() : 0;
}

// Takes the whole result so that an error from the first movement passes through unchanged. One
// more step is enough, since at most one entry is hidden.
ApiResult<ItemId> DirectoryList::SkipHiddenEntry(ApiResult<ItemId> reached, Movement step) {
  const ItemId item = reached.value_or(kNoItem);
  return item != kNoItem && item == HiddenEntry() ? RecordList::Move(step) : reached;
}

ApiResult<ItemId> DirectoryList::Move(Movement movement) {
  SavedPosition saved(*this);
  return saved.StayIfFound(SkipHiddenEntry(RecordList::Move(movement), Onward(movement)));
}

ApiResult<uint32_t> DirectoryList::Count() {
  PostOfficeHandle& store = GetPostOfficeHandle();
  // The hidden entry needs no correction here, because the plans that set a short cut hold no
  // boards.
  if (plan_.count != CountShortCut::kNone) {
    return CountByShortCut(store, RecordClass(), plan_.count);
  }
  KO_ASSIGN_OR_RETURN(const uint32_t count, RecordList::Count());
  const RecordId hidden = HiddenEntry();
  if (hidden == 0 || count == 0) return count;
  // The criteria may already have turned the hidden entry away, for instance by its location.
  // Subtracting it regardless would make the count one too low.
  KO_ASSIGN_OR_RETURN(const bool counted, QueryHolds(store, plan_.query, hidden));
  return counted ? count - 1 : count;
}

// ReadCurrentEntry also returns, and keeps, the record of a deleted entry, so the refusal has to
// be made here on each call.
ApiResult<DirectoryRecord> DirectoryList::OpenCurrentEntry() const {
  KO_ASSIGN_OR_RETURN(DirectoryRecord entry, ReadCurrentEntry());
  if (entry.record.is_deleted()) return ApiError::kFailed;
  return entry;
}

// The view is taken after the read, which may itself bring pages in.
ApiResult<DirectoryRecord> DirectoryList::ReadCurrentEntry() const {
  if (Current() == kNoItem) return ApiError::kFailed;
  PostOfficeHandle& post_office = GetPostOfficeHandle();
  // Both must match: the same item under another view may have changed in the store, and the same
  // view says nothing about another item.
  if (kept_entry_ && kept_entry_->item == Current() &&
      kept_entry_->view == post_office.cache_view()) {
    return kept_entry_->entry;
  }
  // Dropped before the read, so that a failed read leaves no old record behind.
  kept_entry_.reset();
  KO_ASSIGN_OR_RETURN(DirectoryRecord entry,
                      DirectoryRecord::Read(post_office, CurrentRecordReference()));
  kept_entry_.emplace(KeptEntry{Current(), post_office.cache_view(), entry});
  return entry;
}

ApiError DirectoryList::Create(const NewItem& item) {
  if (item.source == nullptr) return CreateByCode(*this, item.position, item.name);
  auto* const recipients = dynamic_cast<RecipientEntryList*>(item.source);
  // A recipient list is the only source accepted; any other list is refused before anything is
  // changed.
  if (recipients == nullptr) return ApiError::kFailed;
  return AddEntryAsRecipient(*this, *recipients, item.position, item.name);
}

ApiError DirectoryList::Destroy() { return DestroyCascade(*this, LocatedEntries::kKeep); }

ApiResult<AttributeValue> AskPublicEntry(Session& session, RecordId entry, AttributeId id) {
  // Opened only to see that the entry can be read, before the session's directory list is moved.
  // That list is then left standing on the entry, so its earlier position is lost.
  KO_RETURN_IF_ERROR(DirectoryRecord::Open(session.GetPostOfficeHandle(), {kDirectoryFile, entry}));
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_RETURN_IF_ERROR(directory->GoTo(entry));
  return directory->GetAttribute(id);
}

}  // namespace ko
