// A list of the records of one store file, in the order of an index. Code that only wants to find
// or visit records needs no list: see store/indexes/index_search.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/lists/field_attributes.h"
#include "core/lists/list.h"
#include "core/lists/record_fields.h"
#include "store/indexes/index_handle.h"

namespace ko {

// How a list finds a name in its first index.
struct NameLookup {
  uint16_t key_part = 0;
  // The index holds "Last, First" as two parts.
  bool names_in_parts = false;
  // A name that is not found is tried with its parts the other way round. On key part 0 this is the
  // directory's search for users and post offices, which takes the hash index as the second.
  bool tries_swapped_parts = false;
};

// Which records a list holds. The prefix and the filter apply to all its indexes.
struct RecordQuery {
  RecordId index = 0;
  SearchKeys prefix = {};
  CriteriaProgram filter = {};
  std::optional<NameLookup> names = {};  // Without it, a search by name is a scan.
  RecordId second_index = 0;
  RecordId third_index = 0;  // When given, the list is walked in its order.
};

enum class NameForm : uint8_t { kAsGiven, kEitherWayRound };

class RecordList : public List {
 public:
  // The file must be open, and a list that outlives that fails.
  static ApiResult<std::unique_ptr<RecordList>> Open(Session& session, StoreFileId file,
                                                     const RecordQuery& query);

  // A walk goes on from a current record that has been deleted under it.
  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> GoTo(ItemId item) override { return SetCurrent(item); }
  // KO_ATTR_RECORD_ID and KO_ATTR_NAME are looked up in the index; all else is a scan.
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;
  ApiError ErrorAtEnd() const override { return ApiError::kFailed; }

  ApiResult<bool> Refresh() override;
  // Forgets what the list has cached, and reads that file afresh.
  virtual ApiError Invalidate(StoreFileId file);

  // The record of that name, which does not become current. The name is in the index's form,
  // without its final terminator.
  virtual ApiResult<ItemId> LocateName(std::string_view name, NameForm form);

  RecordReference CurrentRecordReference() const { return {RecordClass(), Current()}; }
  // These fail when no record is current.
  ApiResult<RecordCursor> OpenCurrentRecord() const;
  ApiResult<uint32_t> ReadCurrentNumber(FieldTag tag) const;
  ApiResult<std::string> ReadCurrentString(FieldTag tag, std::string_view prefix = {}) const;
  ApiResult<AttributeValue> ReadCurrentField(const FieldAttribute& attribute) const;

  bool HasNameLookup() const { return names_.has_value(); }
  bool HasIndexCursor3() const { return cursor3_.has_value(); }

 protected:
  RecordList(Session& session, ObjectType type, StoreFileId file) : List(session, type, file) {}

  // Opens the indexes. A derived class calls it from its static `Open`.
  ApiError Init(const RecordQuery& query);

  ItemId SetCurrent(ItemId item);
  // The first record with such a key in the index that the list walks. It does not become current.
  ApiResult<ItemId> FindInWalkOrder(const SearchKeys& terms);

  // `ChangeRecord` of the current record.
  template <typename Change>
  ApiError ChangeCurrentRecord(Change change) {
    if (Current() == kNoItem) return ApiError::kFailed;
    return ChangeRecord(GetPostOfficeHandle(), CurrentRecordReference(), change);
  }

  // For a class that keeps values of the current record: a move or a refresh outdates them.
  bool IsCurrentCached() const { return cached_record_ != kNoItem && cached_record_ == Current(); }
  void MarkCurrentCached() { cached_record_ = Current(); }

 private:
  IndexHandle& WalkedCursor() { return cursor3_ ? *cursor3_ : *cursor1_; }
  ApiResult<ItemId> EndLookup(const Result<RecordReference>& found);
  ApiResult<bool> Reseek();
  ApiResult<ItemId> MatchRecordId(RecordId id);
  ApiResult<ItemId> MatchName(std::string_view name, MatchFlags flags);
  ApiResult<bool> CurrentNameBeginsWith(std::string_view start);
  bool ShowsListMark();

  std::optional<IndexHandle> cursor1_;
  std::optional<IndexHandle> cursor2_;
  std::optional<IndexHandle> cursor3_;
  std::optional<NameLookup> names_;
  ItemId under_cursor_ = kNoItem;  // Where the walked cursor is known to stand.
  bool needs_reseek_ = false;
  ItemId cached_record_ = kNoItem;
};

// Boards and mailing lists show this before their names, which are stored without it.
inline constexpr std::string_view kListMark = "#";

constexpr std::string_view WithoutListMark(std::string_view name) {
  return name.starts_with(kListMark) ? name.substr(kListMark.size()) : name;
}

}  // namespace ko
