// The mailing lists of one file: a user's own, or as the base of `BoardDirectoryList` the public
// ones.
#pragma once

#include <memory>

#include "core/lists/record_list.h"
#include "directory/entries/directory_record.h"

namespace ko {

class RecipientEntryList;

class DirectorySubList : public RecordList {
 public:
  // The logged-in user's.
  static ApiResult<std::unique_ptr<DirectorySubList>> Open(Session& session);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Without a source, makes a list and goes there. With a recipient list, adds the current list to
  // that message, all or nothing.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

 protected:
  using RecordList::RecordList;

  // A derived class calls it from its static `Open`.
  ApiError Init();
  // Any id can be made current, so this answers -1 unless it is that of a live mailing list.
  ApiResult<DirectoryRecord> OpenCurrentList() const;

 private:
  bool is_public() const { return RecordClass() == kDirectoryFile; }
  virtual ApiError AddAsRecipient(RecipientEntryList& recipients, uint32_t kind);
};

}  // namespace ko
