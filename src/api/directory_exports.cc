// The calls that maintain the directory.

#include <optional>

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "core/lists/extended_view.h"
#include "core/session/session.h"
#include "directory/directory_list.h"
#include "directory/directory_operations.h"
#include "directory/private/private_directory.h"
#include "directory/updates/board_deletion.h"
#include "directory/updates/change_queue.h"
#include "directory/updates/directory_updates.h"
#include "ko/directory_calls.h"

namespace ko {
namespace {

// A private directory is a `DirectoryList` too, but has calls of its own.
template <typename Work>
KoError OnPublicDirectory(KoHandle directory, Work work) {
  return AnswerCode(directory, [&](DirectoryList& self) -> ApiError {
    return self.GetType() == KO_OBJECT_DIRECTORY ? work(self) : ApiError::kFailed;
  });
}

// An entry that was made past a view is not among its rows yet.
ApiError ShowNewEntry(KoHandle directory) {
  auto* view = ObjectBehind<ExtendedView>(directory);
  if (view == nullptr) return ApiError::kOk;
  const ItemId entry[] = {view->Target().Current()};
  KO_RETURN_IF_ERROR(view->SyncRows(entry, KO_SYNC_ADD | KO_SYNC_NO_REFRESH));
  // One that holds no rows has not followed its list.
  return view->Current() == entry[0] ? ApiError::kOk : view->GoTo(entry[0]).status();
}

}  // namespace

extern "C" {

KoError KO_CALL KoDirCreate(KoHandle directory, const char* name, uint16_t letter,
                            const char* comments, const char* location, const char* password) {
  return OnPublicDirectory(directory, [&](DirectoryList& self) -> ApiError {
    if (name == nullptr) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(CreateByLetter(self, {name, letter, OptionalText(comments),
                                             OptionalText(location), OptionalText(password)}));
    return ShowNewEntry(directory);
  });
}

KoError KO_CALL KoPrivDirCreate(KoHandle private_directory, const char* name, uint16_t kind,
                                const char* comments, const char* address) {
  return AnswerCode(private_directory, [&](PrivateDirectory& self) -> ApiError {
    if (name == nullptr) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(
        self.CreateEntry({name, kind, OptionalText(comments), OptionalText(address)}));
    return ShowNewEntry(private_directory);
  });
}

KoError KO_CALL KoDirChangeAddress(KoHandle directory, const char* location,
                                   uint16_t remove_mailbox) {
  return OnPublicDirectory(directory, [&](DirectoryList& self) {
    if (location == nullptr) return ApiError::kFailed;
    return ChangeAddress(self, location,
                         remove_mailbox != 0 ? OldMailbox::kRemove : OldMailbox::kKeep);
  });
}

KoError KO_CALL KoDestroyCascade(KoHandle directory, const uint16_t* cascade) {
  return OnPublicDirectory(directory, [&](DirectoryList& self) {
    const bool cascades = cascade != nullptr && *cascade != 0;
    return DestroyCascade(self, cascades ? LocatedEntries::kDelete : LocatedEntries::kKeep);
  });
}

KoError KO_CALL KoDirGetPropFlags(KoHandle directory, uint32_t* flags, uint16_t* is_default) {
  return OnPublicDirectory(directory, [&](DirectoryList& self) -> ApiError {
    if (flags == nullptr || is_default == nullptr) return ApiError::kFailed;
    KO_ASSIGN_OR_RETURN(const EntryPropFlags found, GetPropFlags(self));
    *flags = found.flags;
    *is_default = found.inherited;
    return ApiError::kOk;
  });
}

KoError KO_CALL KoDirSetPropFlags(KoHandle directory, uint32_t* flags,
                                  const uint16_t* use_default) {
  return OnPublicDirectory(directory, [&](DirectoryList& self) -> ApiError {
    if (flags == nullptr || use_default == nullptr) return ApiError::kFailed;
    if (*use_default == 0) return SetPropFlags(self, *flags).status();
    KO_ASSIGN_OR_RETURN(*flags, SetPropFlags(self, std::nullopt));
    return ApiError::kOk;
  });
}

KoError KO_CALL KoADESendUpdates(KoHandle session, uint16_t send) {
  return AnswerSessionCode(session, [&](Session& self) {
    if (send == 0) ChangeQueueOf(self).TakeAll();
    return SendDirectoryUpdates(self);
  });
}

KoError KO_CALL KoADESendBBDelete(KoHandle session, KoHandle boards, uint16_t send) {
  return AnswerSessionCode(session, [&](Session& self) {
    if (send == 0) return ApiError::kOk;
    List* const list = ObjectBehind<List>(boards);
    return list != nullptr ? SendBoardDeleteUpdates(self, list->Target()) : ApiError::kFailed;
  });
}

}  // extern "C"
}  // namespace ko
