// The handles through which a user sees and changes the folders of the own mailbox. A list walks
// the children of one folder by name, or stands on a single folder and cannot be walked.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/lists/record_list.h"

namespace ko {

// What all folder lists do. The two kinds differ in what they may rename, delete and take over.
class FolderList : public RecordList {
 public:
  // The folder whose children the list walks, and in which it creates.
  RecordId ParentId() const { return parent_; }
  RecordReference Parent() const { return {RecordClass(), parent_}; }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Without a source, a new folder of that name. With a folder list, see `CopyTree`. With a
  // message's recipients it is the other way round: they gain the current folder.
  ApiError Create(const NewItem& item) override;

  // The folder becomes current. Answers -37 when the parent has a child of that name.
  ApiError CreateFolder(std::string_view name);

 protected:
  explicit FolderList(Session& session);

  ApiError InitChildren(RecordId parent);
  ApiError InitSingle(RecordId folder);

 private:
  // These two are asked under the mailbox's lock.
  virtual ApiError CheckRename(const RecordCursor& folder, std::string_view name) = 0;
  // The system folder that is to be moved here in place of a new one of that name, or 0.
  virtual ApiResult<RecordId> FolderToTakeOver(std::string_view name) = 0;

  ApiError Rename(RecordCursor& folder, std::string_view name);
  ApiResult<AttributeValue> ReadFieldOfParent(FieldTag tag) const;

  RecordId parent_ = 0;
};

// The list for the user's own folders, and the only one that renames and deletes.
class FolderChildList final : public FolderList {
 public:
  static ApiResult<std::unique_ptr<FolderChildList>> Open(Session& session, RecordId parent);
  // Stands on that folder, or on none when the mailbox has no such folder.
  static ApiResult<std::unique_ptr<FolderChildList>> OpenSingle(Session& session, RecordId folder);

  // See `DeleteFolder`.
  ApiError Destroy() override;

 private:
  using FolderList::FolderList;

  ApiError CheckRename(const RecordCursor& folder, std::string_view name) override;
  ApiResult<RecordId> FolderToTakeOver(std::string_view name) override;
};

// The list for the system folders at the top of the tree.
class TopFolderList final : public FolderList {
 public:
  static ApiResult<std::unique_ptr<TopFolderList>> Open(Session& session,
                                                        RecordId parent = kRootFolder);

  ApiError Destroy() override { return ApiError::kFailed; }

 private:
  using FolderList::FolderList;

  ApiError CheckRename(const RecordCursor& folder, std::string_view name) override;
  ApiResult<RecordId> FolderToTakeOver(std::string_view name) override;
};

}  // namespace ko
