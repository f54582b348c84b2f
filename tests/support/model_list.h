// A list over a vector, for tests and benchmarks of what works on any list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/lists/list.h"

namespace ko::test {

inline constexpr AttributeId kRankAttribute = KO_VALUE_U32 | 0x777;

struct ModelItem {
  std::optional<std::string> name;  // KO_ATTR_NAME
  uint32_t rank = 0;                // kRankAttribute
  std::optional<std::u16string> unicode_name = {};
  bool destroyed = false;
};

// Item n is element n - 1. The list itself only goes forwards, and after a `Destroy` it stands on
// the next item.
class ModelList : public List {
 public:
  ModelList(Session& session, std::vector<ModelItem> items, ObjectType type = KO_OBJECT_OTHER)
      : List(session, type), items_(std::move(items)) {}

  ModelItem& item(ItemId id) { return items_.at(id - 1); }
  // Every move that would reach this item fails with kLockTimeout.
  void FailAt(ItemId id) { failing_ = id; }

  ApiResult<ItemId> Move(Movement movement) override {
    if (!IsForward(movement)) return List::Move(movement);
    ItemId id = movement == Movement::kFirst ? 1 : Current() + 1;
    while (id <= items_.size() && item(id).destroyed) ++id;
    if (id > items_.size()) return kNoItem;
    if (id == failing_) return ApiError::kLockTimeout;
    return SetCurrentItem(id);
  }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
    if (Current() == kNoItem) return ApiError::kFailed;
    const ModelItem& current = item(Current());
    if (id == KO_ATTR_RECORD_ID) return AttributeValue::Number(Current());
    if (id == kRankAttribute) return AttributeValue::Number(current.rank);
    if (id == KO_ATTR_NAME && current.name) return AttributeValue::Text(*current.name);
    if (id == KO_ATTR_UNICODE_NAME && current.unicode_name) {
      return AttributeValue::Text(Utf16Bytes(*current.unicode_name));
    }
    return List::GetAttribute(id);
  }

  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override {
    if (id != kRankAttribute) return List::SetAttribute(id, value);
    item(Current()).rank = value.Number();
    return ApiError::kOk;
  }

  ApiError Create(const NewItem& added) override {
    items_.push_back({std::string(added.name), added.position});
    SetCurrentItem(static_cast<ItemId>(items_.size()));
    return ApiError::kOk;
  }

  ApiError Destroy() override {
    item(Current()).destroyed = true;
    return Next().status();
  }

  static std::string Utf16Bytes(std::u16string_view text) {
    Bytes bytes;
    for (const char16_t unit : text) ByteWriter(bytes).U16(unit);
    return std::string(AsText(bytes));
  }

 private:
  std::vector<ModelItem> items_;
  ItemId failing_ = kNoItem;
};

// The items that a walk from `start` reaches, up to its end or its first failure.
inline std::vector<ItemId> Walk(List& list, Movement start = Movement::kFirst) {
  std::vector<ItemId> items;
  for (auto item = list.Move(start); item.value_or(kNoItem) != kNoItem;
       item = list.Move(Onward(start))) {
    items.push_back(*item);
  }
  return items;
}

}  // namespace ko::test
