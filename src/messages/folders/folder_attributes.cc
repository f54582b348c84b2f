/*
 * Answers the attributes of a list's current folder and keeps the user's bookmark in it. Most
 * attributes are read straight from a field by way of a table, while the bookmark is worked out:
 * setting it stores the sequence number of an entry, and reading it looks for the entry that now
 * fits that number. Both ways use the same container, which is made when it is first needed.
 */
#include "messages/folders/folder_attributes.h"

#include "core/lists/folder_containers.h"
#include "core/lists/record_list.h"
#include "core/session/session.h"
#include "ko/folder_attributes.h"

namespace ko {
namespace {

constexpr uint16_t kSequenceNumberKeyPart = 1;  // of `kMessagesByFolder`

constexpr FieldAttribute kCommonFolderFields[] = {
    {KO_ATTR_NAME, FieldTag::kFolderName},
    {KO_ATTR_NAME_SIZE, FieldTag::kFolderName, FieldForm::kSize},
    {KO_ATTR_MESSAGE_COUNT, FieldTag::kMessageCount},
    {KO_ATTR_UNREAD_COUNT, FieldTag::kUnreadCount},
};

// A bookmark is a sequence number in the user's own container for the folder, so it keeps its place
// when the marked message goes.
ApiResult<RecordCursor> OpenBookmarkContainer(const RecordList& folders) {
  PostOfficeHandle& post_office = folders.GetPostOfficeHandle();
  // Opened only as a check, so that no container is made for a record that does not open as a
  // folder.
  KO_RETURN_IF_ERROR(OpenFolderRecord(post_office, folders.CurrentRecordReference()));
  const RecordId user = folders.GetSession().UserEntryId();
  return FindOrCreateContainer(post_office, {user, user, folders.Current()});
}

ApiResult<RecordId> ReadFolderBookmark(const RecordList& folders) {
  KO_ASSIGN_OR_RETURN(const RecordCursor container, OpenBookmarkContainer(folders));
  KO_ASSIGN_OR_RETURN(const uint32_t sequence, container.Number(FieldTag::kReadThrough));
  // A stored 0 means that no bookmark is set, and is answered as entry 0.
  if (sequence == 0) return 0U;
  // Limited to the current folder, or the search downwards could end on an entry of another one.
  KO_ASSIGN_OR_RETURN(
      IndexHandle messages,
      OpenFilteredIndex(folders.GetPostOfficeHandle(), {folders.RecordClass(), kMessagesByFolder},
                        KeyStartsWith({folders.Current()})));
  // With entries 3, 5 and 9 and a bookmark at 5, this finds entry 5, or entry 3 once 5 is gone.
  KO_ASSIGN_OR_RETURN(const RecordReference marked,
                      messages.FindLastKey({SearchKey::Number(kSequenceNumberKeyPart, sequence,
                                                              MatchMode::kAtOrBelow)}));
  return marked.id;
}

}  // namespace

ApiResult<AttributeValue> GetFolderAttribute(RecordList& folders, AttributeId id) {
  if (const auto* field = FindAttribute(kCommonFolderFields, id)) {
    return folders.ReadCurrentField(*field);
  }
  if (id == KO_ATTR_ENTRY_STATUS) return AttributeValue::Number(0);
  if (id == KO_ATTR_BOOKMARK) return NumberValue(ReadFolderBookmark(folders));
  // The qualified call takes the base version even where a list overrides it, so an override that
  // comes here for its answer is not entered again.
  return folders.RecordList::GetAttribute(id);
}

ApiError SetFolderBookmark(const RecordList& folders, RecordId entry) {
  PostOfficeHandle& post_office = folders.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(const RecordCursor container, OpenBookmarkContainer(folders));
  KO_ASSIGN_OR_RETURN(const RecordCursor marked,
                      OpenRecord(post_office, {folders.RecordClass(), entry}));
  KO_ASSIGN_OR_RETURN(const uint32_t sequence, marked.Number(FieldTag::kSequenceNumber));
  return ChangeRecord(post_office, container.reference(), [sequence](RecordCursor& record) {
    return record.Set(FieldTag::kReadThrough, sequence);
  });
}

}  // namespace ko
