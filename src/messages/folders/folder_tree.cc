#include "messages/folders/folder_tree.h"

#include <set>

#include "core/lists/folder_totals.h"
#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/values/code_page_text.h"
#include "store/indexes/index_search.h"
#include "store/unique_id.h"

namespace ko {
namespace {

// The unique id is made from the record id that the folder is about to get.
ApiResult<FieldList> FieldsOfNewFolder(Session& session, RecordReference parent,
                                       std::string_view name) {
  KO_ASSIGN_OR_RETURN(const uint32_t post_office_id, session.PostOfficeUniqueId());
  KO_ASSIGN_OR_RETURN(const RecordId last_record,
                      ReadRecordNumber(session.GetPostOfficeHandle(), {parent.file, kHeaderRecord},
                                       FieldTag::kLastRecordId));
  return FieldList{{FieldTag::kParent, parent.id},
                   {FieldTag::kFolderName, name},
                   {FieldTag::kLastSequenceNumber, 0U},
                   {FieldTag::kMessageCount, 0U},
                   {FieldTag::kTotalSize, 0U},
                   {FieldTag::kUnreadCount, 0U},
                   {FieldTag::kUnreadSize, 0U},
                   {FieldTag::kUniqueId, post_office_id},
                   {FieldTag::kMessageUniqueId, MakeUniqueId(parent.file.value(), last_record + 1)},
                   {FieldTag::kSubtreeCount, 0U},
                   {FieldTag::kSubtreeSize, 0U},
                   {FieldTag::kSubtreeUnreadCount, 0U},
                   {FieldTag::kSubtreeUnreadSize, 0U}};
}

TotalsChange TotalsTimes(const FolderTotals& totals, int64_t factor) {
  return {factor * totals.count, factor * totals.size, factor * totals.unread_count,
          factor * totals.unread_size};
}

// Takes the folder's totals along, from its old ancestors to the new.
ApiError Reparent(RecordCursor& folder, RecordReference new_parent) {
  KO_ASSIGN_OR_RETURN(const RecordId old_parent, folder.Number(FieldTag::kParent));
  KO_ASSIGN_OR_RETURN(const FolderTotals totals, ReadSubtreeTotals(folder));
  KO_RETURN_IF_ERROR(folder.Set(FieldTag::kParent, new_parent.id));
  if ((folder.flags() & kSystemFolderFlag) == 0) KO_RETURN_IF_ERROR(StampChangeNumber(folder));
  KO_RETURN_IF_ERROR(PropagateFolderTotals(folder.post_office(), {new_parent.file, old_parent},
                                           TotalsTimes(totals, -1)));
  return PropagateFolderTotals(folder.post_office(), new_parent, TotalsTimes(totals, 1));
}

}  // namespace

CriteriaProgram ViewsStoredFrom(RecordId folder) {
  return CriteriaProgram().AddFieldTerm(FieldTag::kOriginFolder, CriteriaToken::kEqual, folder);
}

ApiResult<RecordId> FindChildFolder(PostOfficeHandle& post_office, RecordReference parent,
                                    std::string_view name) {
  SearchKeys terms = KeyStartsWith({parent.id});
  terms.push_back(
      SearchKey::Text(kFolderNameKeyPart, AsBytes(WithTerminator(name, kSessionCodePage))));
  KO_ASSIGN_OR_RETURN(const auto child,
                      FindFirstRecord(post_office, {parent.file, kFoldersByParent}, terms));
  return child ? child->id : 0;
}

ApiError CheckNameIsFree(PostOfficeHandle& post_office, RecordReference parent,
                         std::string_view name) {
  KO_ASSIGN_OR_RETURN(const RecordId namesake, FindChildFolder(post_office, parent, name));
  return namesake == 0 ? ApiError::kOk : ApiError::kDuplicate;
}

ApiResult<bool> IsInSubtree(PostOfficeHandle& post_office, RecordReference folder, RecordId top) {
  std::set<RecordId> ancestors;
  for (RecordId id = folder.id; id != 0;) {
    if (!ancestors.insert(id).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(const RecordCursor record,
                        OpenFolderRecord(post_office, {folder.file, id}));
    KO_ASSIGN_OR_RETURN(id, record.NumberOr(FieldTag::kParent, 0));
  }
  return ancestors.contains(top);
}

ApiError CheckOutsideSubtree(PostOfficeHandle& post_office, RecordReference folder, RecordId top) {
  KO_ASSIGN_OR_RETURN(const bool inside, IsInSubtree(post_office, folder, top));
  return inside ? ApiError::kFolderBeneathItself : ApiError::kOk;
}

ApiError CheckSubtreeEnds(PostOfficeHandle& post_office, RecordReference folder) {
  KO_RETURN_IF_ERROR(OpenFolderRecord(post_office, folder));
  // A folder has one parent, so a circle beneath it would have to pass through it.
  return IsInSubtree(post_office, folder, kRootFolder).status();
}

ApiResult<RecordId> AddFolder(Session& session, RecordReference parent, std::string_view name) {
  PostOfficeHandle& post_office = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, parent.file));
  KO_RETURN_IF_ERROR(OpenFolderRecord(post_office, parent));
  KO_RETURN_IF_ERROR(CheckNameIsFree(post_office, parent, name));
  KO_ASSIGN_OR_RETURN(const FieldList fields, FieldsOfNewFolder(session, parent, name));
  const auto slots = static_cast<uint32_t>(fields.size() + 1);  // one more for a change number
  KO_ASSIGN_OR_RETURN(auto folder,
                      CreateRecord(post_office, parent.file, RecordType::kFolder, fields,
                                   {.slots = slots, .user_flags = kMarkedFolderFlag}));
  KO_RETURN_IF_ERROR(folder.Commit());
  KO_RETURN_IF_ERROR(change.Commit());
  return folder.id();
}

ApiError MoveFolder(PostOfficeHandle& post_office, RecordReference folder, RecordId new_parent) {
  const RecordReference parent = {folder.file, new_parent};
  return ChangeFolder(post_office, folder, [&](RecordCursor& record) -> ApiError {
    KO_RETURN_IF_ERROR(OpenFolderRecord(post_office, parent));
    KO_RETURN_IF_ERROR(CheckOutsideSubtree(post_office, parent, folder.id));
    KO_ASSIGN_OR_RETURN(const std::string name, record.Text(FieldTag::kFolderName));
    KO_RETURN_IF_ERROR(CheckNameIsFree(post_office, parent, name));
    return Reparent(record, parent);
  });
}

ApiError ChangeFolder(PostOfficeHandle& post_office, RecordReference folder,
                      const std::function<ApiError(RecordCursor&)>& change) {
  return ChangeRecord(post_office, folder, [&](RecordCursor& record) -> ApiError {
    KO_RETURN_IF_ERROR(OpenFolderRecord(post_office, folder));
    return change(record);
  });
}

}  // namespace ko
