// A handle that stands on one item of a collection at a time, and whose attributes are that item's.
//
// Whatever moves a list answers the id of the item reached, `kNoItem` when there is none to reach,
// or a failure. The end of a walk is never a failure, and a failure never passes for the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/api_error.h"
#include "core/handle.h"
#include "store/store_file_id.h"

namespace ko {

class List;
class PostOfficeHandle;
class Session;

// Names an item within its list. In a list of records it is the record's id.
using ItemId = uint32_t;
inline constexpr ItemId kNoItem = 0;

enum class Movement { kFirst, kLast, kNext, kPrev };

constexpr bool IsForward(Movement movement) {
  return movement == Movement::kFirst || movement == Movement::kNext;
}
// The step that goes on in the same direction.
constexpr Movement Onward(Movement movement) {
  return IsForward(movement) ? Movement::kNext : Movement::kPrev;
}

// KO_MATCH_ bits.
using MatchFlags = uint32_t;

// What a list is asked to make an item of.
struct NewItem {
  List* source = nullptr;  // The list whose current item is to be added, if any.
  uint32_t position = 0;   // A place, a kind or a code: each family of lists says which.
  // Without data when none was given, which is not the same as an empty name.
  std::string_view name = {};

  bool has_name() const { return name.data() != nullptr; }
};

// As it stands, this is an empty list. A class that can go to its first and its next item gets the
// other moves, the search and the count from here.
class List : public Handle {
 public:
  explicit List(Session& session, ObjectType type = KO_OBJECT_OTHER, StoreFileId record_class = {})
      : Handle(type), session_(session), record_class_(record_class) {}

  ApiResult<ItemId> First() { return Move(Movement::kFirst); }
  ApiResult<ItemId> Last() { return Move(Movement::kLast); }
  // At the end or the start, these leave the current item as it is.
  ApiResult<ItemId> Next() { return Move(Movement::kNext); }
  ApiResult<ItemId> Prev() { return Move(Movement::kPrev); }
  virtual ApiResult<ItemId> Move(Movement movement);

  // Makes an item current. Most lists take any id on trust, and `kNoItem` for "none".
  virtual ApiResult<ItemId> GoTo(ItemId item);
  // Goes to an item whose attribute has that value; a miss leaves the current item as it is. With
  // KO_ATTR_CURRENT_ITEM it is `GoTo`. An item whose attribute cannot be read does not match.
  virtual ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags);

  virtual ItemId Current() const { return current_; }
  virtual ApiResult<uint32_t> Count();
  virtual uint32_t Capacity() { return 0; }

  virtual ApiError Create(const NewItem& item);
  // Removes the current item.
  virtual ApiError Destroy();

  // The store file whose records the list walks, if it walks any.
  virtual StoreFileId RecordClass() const { return record_class_; }
  // The list that changes act on and whose class counts: this one, unless it is a view of another.
  virtual List& Target() { return *this; }
  // The last error that a caller finds after a move that reached no item.
  virtual ApiError ErrorAtEnd() const { return ApiError::kOk; }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;

  // Stands on each item in turn and calls `ApiError visit()`, until that or a move fails.
  template <typename Visit>
  ApiError ForEachItem(Visit visit) {
    return FindItem([&]() -> ApiResult<bool> {
             KO_RETURN_IF_ERROR(visit());
             return false;
           })
        .status();
  }
  // Walks from the item that `start` reaches, and stops on the first for which `ApiResult<bool>
  // wanted()` holds. After a miss the list stands where the walk ended.
  template <typename Wanted>
  ApiResult<ItemId> FindItem(Wanted wanted, Movement start = Movement::kFirst) {
    for (Movement movement = start;; movement = Onward(start)) {
      KO_ASSIGN_OR_RETURN(const ItemId item, Move(movement));
      if (item == kNoItem) return kNoItem;
      KO_ASSIGN_OR_RETURN(const bool found, ApiResult<bool>(wanted()));
      if (found) return item;
    }
  }

  Session& GetSession() const { return session_; }
  PostOfficeHandle& GetPostOfficeHandle() const;

  // What `Count` last answered, for a class that would rather not count again.
  std::optional<uint32_t> CachedCount() const { return cached_count_; }
  void SetCachedCount(std::optional<uint32_t> count) { cached_count_ = count; }

 protected:
  ItemId SetCurrentItem(ItemId item) { return current_ = item; }
  void SetRecordClass(StoreFileId record_class) { record_class_ = record_class; }

  // Walks the whole list, whatever short cut the class has for `Count`.
  ApiResult<uint32_t> CountByWalking();

 private:
  ApiResult<ItemId> WalkToLast();
  ApiResult<ItemId> WalkToPrevious();

  Session& session_;
  StoreFileId record_class_;
  ItemId current_ = kNoItem;
  std::optional<uint32_t> cached_count_;
};

// The outcome of a class's `Open`, for a function that opens lists of several classes.
template <typename Class>
ApiResult<std::unique_ptr<List>> AsList(ApiResult<std::unique_ptr<Class>> opened) {
  KO_RETURN_IF_ERROR(opened);
  return *std::move(opened);
}

// Puts a list back on the item that it stood on, unless told to stay.
class [[nodiscard]] SavedPosition {
 public:
  explicit SavedPosition(List& list) : list_(&list), item_(list.Current()) {}
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;
  ~SavedPosition() {
    if (list_ != nullptr) IgnoreFailure(list_->GoTo(item_));
  }

  void Stay() { list_ = nullptr; }
  // Passes on the outcome of a move or a search, and stays if it reached an item.
  ApiResult<ItemId> StayIfFound(ApiResult<ItemId> outcome) {
    if (outcome.value_or(kNoItem) != kNoItem) Stay();
    return outcome;
  }

 private:
  List* list_;
  ItemId item_;
};

}  // namespace ko
