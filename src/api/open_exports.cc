// The calls that open and close lists.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "api/message_list_factory.h"
#include "api/object_factory.h"
#include "core/lists/extended_view.h"
#include "core/session/post_office_properties.h"
#include "core/session/session.h"
#include "ko/handle_calls.h"
#include "messages/folders/spare_folder_list.h"
#include "messages/message.h"

namespace ko {
namespace {

// The type says whether the parent is a handle or a path, so only here is it known how to read it.
OpenedList MakeCallersList(Session& session, const void* parent, ApiType type,
                           std::span<const uint32_t> filter) {
  if (type == KO_TYPE_ARCHIVE) {
    if (parent == nullptr || !filter.empty()) return ApiError::kFailed;
    return MakeArchiveList(session, static_cast<const char*>(parent));
  }
  KO_ASSIGN_OR_RETURN(List* const under,
                      OptionalList(static_cast<KoHandle>(const_cast<void*>(parent))));
  return MakeList(session, type, under, filter);
}

// A list opens even when it has no first item, or that cannot be read. The caller finds out from
// its last error.
OpenedList OpenOnFirstItem(Session& session, const void* parent, ApiType type,
                           const uint32_t* filter) {
  KO_ASSIGN_OR_RETURN(auto list, MakeCallersList(session, parent, type, TerminatedWords(filter)));
  const ApiResult<ItemId> first = list->First();
  const bool empty = first.ok() && *first == kNoItem;
  list->SetLastError(empty ? list->ErrorAtEnd() : first.status());
  return list;
}

}  // namespace

extern "C" {

KoHandle KO_CALL KoOpen(KoHandle session, const void* parent, uint32_t type) {
  return KoOpenFiltered(session, parent, type, nullptr);
}

KoHandle KO_CALL KoOpenFiltered(KoHandle session, const void* parent, uint32_t type,
                                const uint32_t* filter) {
  return AnswerHandle(session, [&](Session& self) -> ApiResult<std::unique_ptr<Handle>> {
    if (type == KO_TYPE_PROPERTIES && TerminatedWords(filter).empty()) {
      return std::make_unique<PostOfficeProperties>(self);
    }
    KO_ASSIGN_OR_RETURN(auto list, OpenOnFirstItem(self, parent, type, filter));
    return list;
  });
}

KoHandle KO_CALL KoOpenExtended(KoHandle session, const void* parent, uint32_t type,
                                const uint32_t* filter) {
  return AnswerHandle(session, [&](Session& self) -> OpenedList {
    KO_ASSIGN_OR_RETURN(auto list, OpenOnFirstItem(self, parent, type, filter));
    return std::make_unique<ExtendedView>(std::move(list));
  });
}

KoHandle KO_CALL KoOpenFromID(KoHandle session, uint32_t id, uint32_t object_type, uint32_t board) {
  return AnswerHandle(session,
                      [&](Session& self) { return MakeListOnItem(self, object_type, id, board); });
}

KoHandle KO_CALL KoOpenThreadedMsgs(KoHandle list) {
  return AnswerHandle(list, [](List& self) { return OpenThreadedMessageList(self.Target()); });
}

KoHandle KO_CALL KoOpenRecips(KoHandle message, uint32_t mask) {
  return AnswerHandle(message, [&](List& self) { return MakeRecipientList(self.Target(), mask); });
}

KoError KO_CALL KoClose(KoHandle list) {
  IgnoreFailure(RunLocked([&] {
    Handle* handle = FromCaller(list);
    if (dynamic_cast<List*>(handle) != nullptr ||
        dynamic_cast<PostOfficeProperties*>(handle) != nullptr) {
      ReleaseFolderList(std::unique_ptr<Handle>(handle));  // which keeps it or destroys it
    }
    return ApiError::kOk;
  }));
  return KO_OK;
}

}  // extern "C"
}  // namespace ko
