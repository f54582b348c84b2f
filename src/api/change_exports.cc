// The calls that add, move and delete the items of any list.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "ko/list_calls.h"

namespace ko {
namespace {

// What a list holds, as far as a move cares.
enum class Contents : uint8_t { kMessages, kArchive, kFolders, kFolderSummary, kOther };

Contents ContentsOf(List& list) {
  switch (list.Target().GetType()) {
    case KO_OBJECT_MESSAGE:
    case KO_OBJECT_BOARD_MESSAGE:
      return Contents::kMessages;
    case KO_OBJECT_ARCHIVE:
      return Contents::kArchive;
    case KO_OBJECT_FOLDERS:
      return Contents::kFolders;
    case KO_OBJECT_FOLDER_SUMMARY:
      return Contents::kFolderSummary;
    default:
      return Contents::kOther;
  }
}

// Whether an add between two lists of other things puts the source's item into the destination. Two
// kinds of list ignore their source, and most add their own item to a source that lists recipients.
bool TakesItemOf(List& destination, List& source) {
  const ObjectType to = destination.Target().GetType();
  if (to == KO_OBJECT_TYPED_FIELDS || to == KO_OBJECT_ENTRY_TEXT) return false;
  return source.Target().GetType() != KO_OBJECT_RECIPIENTS || to == KO_OBJECT_RECIPIENTS ||
         to == KO_OBJECT_MEMBERS;
}

ApiError AddAndDestroy(List& destination, List& source, uint32_t position, std::string_view name) {
  List& origin = source.Target();
  const ItemId item = origin.Current();
  KO_RETURN_IF_ERROR(destination.Create({&origin, position, name}));
  // The two may be one list, and the task callback may have moved the source.
  if (origin.Current() != item) KO_RETURN_IF_ERROR(source.GoTo(item));
  return origin.Current() == item ? source.Destroy() : ApiError::kFailed;
}

// An add between other pairs may succeed without keeping the item, as when a folder is added to
// the recipients. Deleting the source then would lose it.
ApiError MoveItem(List& destination, List& source, uint32_t position, std::string_view name) {
  const Contents from = ContentsOf(source);
  const Contents to = ContentsOf(destination);
  if (from == Contents::kArchive) return ApiError::kNotPermitted;
  if (from == to && (from == Contents::kMessages || from == Contents::kFolders)) {
    return destination.Create({&source.Target(), KO_POSITION_MOVE, name});
  }
  const bool keeps_item =
      from == Contents::kMessages
          ? to == Contents::kArchive
          : from == Contents::kOther && to == Contents::kOther && TakesItemOf(destination, source);
  return keeps_item ? AddAndDestroy(destination, source, position, name) : ApiError::kFailed;
}

}  // namespace

extern "C" {

KoError KO_CALL KoCreate(KoHandle list, const char* name) { return KoAdd(list, nullptr, 0, name); }

KoError KO_CALL KoAdd(KoHandle list, KoHandle source, uint32_t position, const char* name) {
  return AnswerCode(list, [&](List& self) -> ApiError {
    KO_ASSIGN_OR_RETURN(List* const from, OptionalList(source));
    // A list may tell a name that is not given from an empty one.
    const std::string_view given = name != nullptr ? std::string_view(name) : std::string_view();
    return self.Create({from, position, given});
  });
}

KoError KO_CALL KoMove(KoHandle list, KoHandle source, uint32_t position, const char* name) {
  return AnswerCode(list, [&](List& self) {
    List* from = ObjectBehind<List>(source);
    return from != nullptr ? MoveItem(self, *from, position, OptionalText(name))
                           : ApiError::kFailed;
  });
}

KoError KO_CALL KoDestroy(KoHandle list) {
  return AnswerCode(list, [](List& self) { return self.Destroy(); });
}

}  // extern "C"
}  // namespace ko
