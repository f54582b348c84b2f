/*
 * Turns the recipients of a message, or a folder chosen for it, into a list of delivery nodes and
 * hands that to `Submit`. Each way in first checks that the session has a user. `Send` and
 * `StoreToOutbox` check the sender too. These two and `SendAsLibrary` end in
 * `SubmitWithSenderCopy`, which may add a folder for the sender's copy, while `StoreInFolder`
 * submits directly with its one folder.
 */
#include "messages/sending/send.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/lists/folder_totals.h"
#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "ko/message_attributes.h"
#include "ko/recipients.h"
#include "messages/folders/folder_attributes.h"
#include "messages/header/header_text.h"
#include "messages/message.h"
#include "messages/sending/sender_check.h"
#include "messages/sending/submission.h"
#include "store/records/containers.h"

namespace ko {
namespace {

using DeliveryNodes = std::vector<RecipientEntry>;

// A message with one of these is not done with when it lies in the outbox.
constexpr TypeSet kAwaitedTypes = kUnmarkedTypes | kListTypes | FieldType::kBoard;

ApiError CheckMaySubmit(const Session& session) {
  return session.UserEntryId() != 0 ? ApiError::kOk : ApiError::kNotPermitted;
}

// Tries what the session already knows first, and refreshes the file only if the folder is not
// found there. The second attempt decides.
ApiError CheckOwnFolder(const Session& session, RecordId folder) {
  PostOfficeHandle& post_office = session.GetPostOfficeHandle();
  const RecordReference record = {session.MailboxFileId(), folder};
  if (OpenFolderRecord(post_office, record).ok()) return ApiError::kOk;
  // Another session may have made it.
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office, record.file));
  return OpenFolderRecord(post_office, record).status();
}

// The sender gets an entry for each of his nodes, so a folder listed twice would show the message
// twice.
void AddFolderNode(const Session& session, RecordId folder, DeliveryNodes& nodes) {
  const auto is_that_folder = [folder](const RecipientEntry& node) {
    return node.IsFolder() && node.value == folder;
  };
  if (std::none_of(nodes.begin(), nodes.end(), is_that_folder)) {
    nodes.push_back(RecipientEntry::Folder(folder, session.UserEntryId()));
  }
}

// A copy whose folder is gone is left out.
ApiError AddSenderCopyTarget(Message& message, DeliveryNodes& nodes) {
  const SendSettings& settings = message.send_settings();
  if (settings.sender_copy == 0 || message.GetType() == KO_OBJECT_RECEIPT ||
      message.GetType() == KO_OBJECT_ARCHIVE) {
    return ApiError::kOk;
  }
  Session& session = message.GetSession();
  // The choice is that of the user's post office. Another post office that has logged in has none.
  if (session.UserPostOfficeId() == 0) return ApiError::kOk;
  // A failure to read this setting ends the sending, unlike a missing folder, which only costs the
  // copy.
  KO_ASSIGN_OR_RETURN(const uint32_t keeps_copies, session.GetNumber(KO_ATTR_MESSAGE_LOG_ENABLED));
  // A folder set for this message goes before the usual log folder.
  const RecordId folder =
      settings.sender_copy_folder != 0 ? settings.sender_copy_folder : kMessageLogFolder;
  if (keeps_copies != 0 && IsOk(CheckOwnFolder(session, folder))) {
    AddFolderNode(session, folder, nodes);
  }
  return ApiError::kOk;
}

ApiResult<bool> IsOnlyToUser(const Session& session, const RecordBuffer& record) {
  constexpr TypeSet kRecipients(KO_RECIPIENTS_ALL);
  const TaggedField* const first = record.FindField(kRecipients);
  // The second search starts after the first recipient. No recipient at all, or more than one,
  // means the answer is no.
  if (first == nullptr || record.FindField(kRecipients, first->id) != nullptr) return false;
  return HeaderText(session, record).CompareFieldText(*first, session.UserName());
}

// A mobile user's address is at his home post office, but a note to himself need not travel.
ApiError KeepNoteToSelfLocal(MessageHeader& header, DeliveryNodes& nodes) {
  const Session& session = header.session();
  if (!session.IsMobileSession() || nodes.size() != 1 || nodes.front().IsBoard()) {
    return ApiError::kOk;
  }
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header.Record());
  KO_ASSIGN_OR_RETURN(const bool to_self, IsOnlyToUser(session, *record));
  // `PlaceOf` takes the container as the owner of the inbox, so the note lands in the user's own
  // mailbox.
  if (to_self) nodes.front().container = session.UserEntryId();
  return ApiError::kOk;
}

ApiError SubmitWithSenderCopy(Message& message, DeliveryNodes nodes, uint32_t more_flags = 0) {
  // Must come before the sender's copy is added, which would make a message to nobody look as if
  // it had a recipient.
  if (nodes.empty()) return ApiError::kNoRecipient;
  KO_RETURN_IF_ERROR(AddSenderCopyTarget(message, nodes));
  KO_ASSIGN_OR_RETURN(const uint32_t flags, message.GetNumber(KO_ATTR_EXTRA_FLAGS));
  // The message's settings and the submission get the same flags, so that the two agree.
  message.send_settings().extra_flags = flags | more_flags;
  return Submit(message, {.nodes = std::move(nodes), .extra_flags = flags | more_flags});
}

ApiResult<RecordId> CurrentOwnFolder(const Session& session, const List& folders) {
  KO_ASSIGN_OR_RETURN(const bool own, IsOwnMailboxList(session, folders));
  // The current entry of a list that shows no folders, or of another's mailbox, is not a folder id
  // that can be used here.
  if (!ListsFolders(folders.GetType()) || !own) return ApiError::kFailed;
  return folders.Current();
}

}  // namespace

ApiError Send(Message& message) {
  // Repeated in `SendAsLibrary`, but needed here so that `CheckSender` runs only for a session
  // with a user.
  KO_RETURN_IF_ERROR(CheckMaySubmit(message.GetSession()));
  KO_RETURN_IF_ERROR(CheckSender(message));
  return SendAsLibrary(message);
}

ApiError SendAsLibrary(Message& message) {
  KO_RETURN_IF_ERROR(CheckMaySubmit(message.GetSession()));
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  // A list of its own, which the steps below can change without touching the header's.
  DeliveryNodes nodes = header->DeliveryList().Nodes();
  KO_RETURN_IF_ERROR(KeepNoteToSelfLocal(*header, nodes));
  return SubmitWithSenderCopy(message, std::move(nodes));
}

ApiError StoreToOutbox(Message& message) {
  KO_RETURN_IF_ERROR(CheckMaySubmit(message.GetSession()));
  KO_RETURN_IF_ERROR(CheckSender(message));
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  // Looked up in the header and not in the nodes, so a message to a board alone is marked too,
  // although nothing of it waits in the outbox.
  KO_ASSIGN_OR_RETURN(const TaggedField* const awaited, header->FindField(kAwaitedTypes));

  DeliveryNodes nodes = header->DeliveryList().Nodes();
  // One outbox entry stands for all who have to wait. Two users, a board and a folder leave the
  // board and the folder, and the outbox is added to them.
  const size_t waiting = std::erase_if(
      nodes, [](const RecipientEntry& node) { return !node.IsFolder() && !node.IsBoard(); });
  if (waiting != 0) AddFolderNode(message.GetSession(), kOutboxFolder, nodes);
  return SubmitWithSenderCopy(message, std::move(nodes),
                              awaited != nullptr ? KO_EXTRA_TO_BE_DELIVERED : 0);
}

// Without a list the message goes to the drafts, even if it is to be stored as a view. With a
// list, a view goes to the views folder and remembers the current folder as its origin, and
// anything else goes to the current folder itself.
ApiError StoreInFolder(Message& message, List* folders, uint32_t options) {
  const Session& session = message.GetSession();
  KO_RETURN_IF_ERROR(CheckMaySubmit(session));
  Submission submission = {
      .unsent = (options & KO_STORE_AS_SENT) != 0 ? UnsentMark::kKeep : UnsentMark::kSet,
      .unread_in_folders = (options & KO_STORE_UNREAD) != 0};
  RecordId folder = kDraftsFolder;
  ObjectType container_kind = KO_OBJECT_FOLDERS;
  if (folders != nullptr && (options & KO_STORE_AS_VIEW) != 0) {
    KO_ASSIGN_OR_RETURN(submission.origin_folder, CurrentOwnFolder(session, *folders));
    folder = kViewsFolder;
  } else if (folders != nullptr) {
    KO_ASSIGN_OR_RETURN(folder, CurrentOwnFolder(session, *folders));
    container_kind = folders->GetType();
  }
  // Checks the fixed folders too, and comes before the message is changed, so a missing folder
  // leaves its container kind alone.
  KO_RETURN_IF_ERROR(CheckOwnFolder(session, folder));

  // A stored message stays where it is, and its list with it.
  if (message.IsBeingComposed()) message.SetContainerKind(container_kind);
  AddFolderNode(session, folder, submission.nodes);
  KO_ASSIGN_OR_RETURN(submission.extra_flags, message.GetNumber(KO_ATTR_EXTRA_FLAGS));
  return Submit(message, submission);
}

}  // namespace ko
