// One operation on the directory, or on a private directory, as one bracket of its file.
//
//   KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
//   KO_ASSIGN_OR_RETURN(const RecordId board, AddDirectoryEntry(change, {...}));
//   KO_RETURN_IF_ERROR(AddLink(change, {LinkKind::kBoardListing, board, owner}));
//   return change.Commit();
//
// What an operation does to other files could not be taken back, so it waits for the commit; a
// mailbox, which must be ready before its owner is seen, goes again if the change is abandoned.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api_error.h"
#include "directory/entries/directory_record.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"

namespace ko {

class Session;

// Changes of one file do not nest: hand this one on. A step that fails may have done half its work,
// so its caller lets the change go out of scope, which abandons it. Where several files are locked
// the directory comes first, then a mailbox, then the message index.
class [[nodiscard]] DirectoryChange {
 public:
  // The file must be open.
  static ApiResult<DirectoryChange> Begin(Session& session, StoreFileId file = kDirectoryFile);

  DirectoryChange(DirectoryChange&&) = default;
  DirectoryChange& operator=(DirectoryChange&&) = delete;
  ~DirectoryChange();

  Session& session() const { return *session_; }
  PostOfficeHandle& store() const;
  StoreFileId file() const { return file_; }
  bool is_public() const { return file_ == kDirectoryFile; }

  // `DirectoryRecord::Open` in this file.
  ApiResult<DirectoryRecord> OpenEntry(RecordId entry) const;
  // Commits a changed entry. In a private directory it gets a new change number first.
  ApiError CommitEntry(RecordCursor& entry) const;

  // Makes a mailbox that is ready for its owner's login, and enters it in the owner's record.
  ApiError GiveMailbox(DirectoryRecord& owner, std::string_view password = {});

  // Keeps the mailbox locked until the change is committed or abandoned. Every delivery takes that
  // lock, and then checks that the directory still names the mailbox; so what is seen of it now
  // holds until the change has told every later delivery that the mailbox is gone.
  ApiError HoldMailboxLock(StoreFileId mailbox);

  // The work runs in the order given, after the file is unlocked.
  void AfterCommit(std::function<ApiError()> work) { after_commit_.push_back(std::move(work)); }

  // Answers the failure of the commit. The work after it goes on past a failure of its own, which
  // the trouble log tells as a warning about the changed file: the change stands all the same.
  ApiError Commit();
  // Whether the change stands, whatever `Commit` answered.
  bool committed() const { return committed_; }

 private:
  void ReportUnfinishedWork() const;
  DirectoryChange(Session& session, StoreFileId file, StoreChange bracket)
      : session_(&session), file_(file), bracket_(std::move(bracket)) {}

  struct HeldMailbox {
    StoreFileReference file;
    StoreChange lock;
  };

  Session* session_;
  StoreFileId file_;
  StoreChange bracket_;
  std::vector<HeldMailbox> held_mailboxes_;  // unlocked before the directory
  std::vector<StoreFileId> new_mailboxes_;
  std::vector<std::function<ApiError()>> after_commit_;
  bool committed_ = false;
};

// Begins a change, calls `steps(DirectoryChange&)`, and commits unless they answer a failure.
template <typename Steps>
ApiError ChangeDirectory(Session& session, StoreFileId file, Steps steps) {
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(session, file));
  KO_RETURN_IF_ERROR(steps(change));
  return change.Commit();
}

}  // namespace ko
