// Lists whose items live only in memory, in the order in which they were added. A derived list
// keeps more in each item by naming a node type of its own.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/lists/list.h"

namespace ko {

// With this id, `Match` searches the nodes' values, and answers the value that it found.
inline constexpr AttributeId kNodeValueAttribute = 2;

struct MemoryListNode {
  ItemId number = kNoItem;  // Given by the list, which never gives one twice.
  uint32_t value = 0;
};

// Every attribute id stands for the current node's value. After a miss of `GoTo` or of a search by
// value, nothing is current.
template <std::derived_from<MemoryListNode> Node = MemoryListNode>
class MemoryList : public List {
 public:
  explicit MemoryList(Session& session, ObjectType type = KO_OBJECT_MEMORY_LIST)
      : List(session, type) {}

  ApiResult<ItemId> Move(Movement movement) override {
    const auto current = FindCurrent();
    switch (movement) {
      case Movement::kFirst:
        return StandOn(nodes_.begin());
      case Movement::kLast:
        return StandOn(nodes_.empty() ? nodes_.end() : nodes_.end() - 1);
      case Movement::kNext:
        return nodes_.end() - current > 1 ? StandOn(current + 1) : kNoItem;
      case Movement::kPrev:
        break;
    }
    return current != nodes_.end() && current != nodes_.begin() ? StandOn(current - 1) : kNoItem;
  }

  ApiResult<ItemId> GoTo(ItemId item) override { return StandOn(FindNumber(item)); }

  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override {
    if (id != kNodeValueAttribute) return List::Match(id, value, flags);
    const uint32_t key = value.Number();
    return FindNode([key](const Node& node) { return node.value == key; }) ? key : kNoItem;
  }

  ApiResult<uint32_t> Count() override { return static_cast<uint32_t>(nodes_.size()); }

  ApiResult<AttributeValue> GetAttribute(AttributeId /*id*/) override {
    const Node* node = CurrentNode();
    if (node == nullptr) return ApiError::kFailed;
    return AttributeValue::Number(node->value);
  }

  ApiError SetAttribute(AttributeId /*id*/, const AttributeInput& value) override {
    Node* node = CurrentNode();
    if (node == nullptr) return ApiError::kFailed;
    node->value = value.Number();
    return ApiError::kOk;
  }

  ApiError Create(const NewItem& item) override {
    KO_ASSIGN_OR_RETURN(Node node, FillNode(item));
    return Add(std::move(node));
  }

  // Appends the node and makes it current.
  virtual ApiError Add(Node node) {
    node.number = ++last_number_;
    nodes_.push_back(std::move(node));
    SetCurrentItem(last_number_);
    return ApiError::kOk;
  }

  ApiError Destroy() override { return RemoveCurrent(); }

  // Afterwards the first item is current.
  ApiError RemoveCurrent() {
    const auto current = FindCurrent();
    if (current == nodes_.end()) return ApiError::kFailed;
    nodes_.erase(current);
    StandOn(nodes_.begin());
    return ApiError::kOk;
  }

  void Clear() {
    nodes_.clear();
    SetCurrentItem(kNoItem);
  }

  // The pointers and the span last until the list is next added to or removed from.
  std::span<const Node> nodes() const { return nodes_; }
  Node* CurrentNode() {
    const auto current = FindCurrent();
    return current != nodes_.end() ? &*current : nullptr;
  }
  // Makes the first node for which `wanted(node)` holds current, or else none.
  template <typename Wanted>
  Node* FindNode(Wanted wanted) {
    StandOn(std::find_if(nodes_.begin(), nodes_.end(), wanted));
    return CurrentNode();
  }

 protected:
  // The node that `Create` adds. Its value is the source's current item, or else the position.
  virtual ApiResult<Node> FillNode(const NewItem& item) {
    Node node;
    node.value = item.source != nullptr ? item.source->Current() : item.position;
    return node;
  }

 private:
  using Place = typename std::vector<Node>::iterator;

  Place FindNumber(ItemId number) {
    const auto place = std::partition_point(
        nodes_.begin(), nodes_.end(), [number](const Node& node) { return node.number < number; });
    return place != nodes_.end() && place->number == number ? place : nodes_.end();
  }
  Place FindCurrent() { return FindNumber(Current()); }
  ItemId StandOn(Place place) {
    return SetCurrentItem(place != nodes_.end() ? place->number : kNoItem);
  }

  std::vector<Node> nodes_;  // By rising number.
  ItemId last_number_ = kNoItem;
};

struct RefCountedNode : MemoryListNode {
  uint32_t use_count = 1;
};

// Holds each thing once, and counts how often it was added.
template <std::derived_from<RefCountedNode> Node = RefCountedNode>
class RefCountedMemoryList : public MemoryList<Node> {
 public:
  explicit RefCountedMemoryList(Session& session, ObjectType type = KO_OBJECT_COUNTED_LIST)
      : MemoryList<Node>(session, type) {}

  // When the list holds the thing already, its node is counted again and becomes current, and the
  // answer is `kFailed`: no node was added.
  ApiError Add(Node node) override {
    Node* held = this->FindNode([&](const Node& other) { return IsSameNode(other, node); });
    if (held == nullptr) return MemoryList<Node>::Add(std::move(node));
    ++held->use_count;
    OnAddedAgain(*held, node);
    return ApiError::kFailed;
  }

  // Takes back one use of the current node, and with the last the node itself.
  ApiError Destroy() override {
    Node* node = this->CurrentNode();
    if (node == nullptr) return ApiError::kFailed;
    return --node->use_count == 0 ? this->RemoveCurrent() : ApiError::kOk;
  }

 protected:
  virtual bool IsSameNode(const Node& held, const Node& added) const {
    return held.value == added.value;
  }
  virtual void OnAddedAgain(Node& /*held*/, const Node& /*added*/) {}
};

}  // namespace ko
