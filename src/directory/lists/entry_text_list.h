// The lines of free text that a directory entry has. A private copy shows those of its original
// first, and then its own.
#pragma once

#include <memory>

#include "core/lists/list.h"
#include "store/record_reference.h"
#include "store/records/field.h"

namespace ko {

class RecordCursor;

class EntryTextList final : public List {
 public:
  // The lines of the record on which the parent stands.
  static ApiResult<std::unique_ptr<EntryTextList>> Open(const List& parent);

  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<bool> MaySet(AttributeId id) override;

  // In the directory these take KO_RIGHT_ENTRIES. Elsewhere only the entries of the user's own
  // private directory change (-13).
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  // The name is the new line, which the record of the parent gets.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

 private:
  EntryTextList(Session& session, RecordReference first, RecordReference own)
      : List(session, KO_OBJECT_ENTRY_TEXT, own.file), first_(first), own_(own) {}

  // An id is the index of the line in its record, with a mark that says which record that is.
  RecordReference CurrentRecord() const;
  FieldSelector CurrentLine() const;
  ApiResult<ItemId> GoToLineAfter(ItemId mark, EntryIndex after);

  bool MayChange(StoreFileId file) const;
  template <typename Change>
  ApiError ChangeLines(RecordReference record, Change change);

  RecordReference first_;  // the original of a private copy, else the same as the next
  RecordReference own_;
};

}  // namespace ko
