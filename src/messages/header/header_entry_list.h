// The fields of certain types in one header, as a list whose items are numbered from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/lists/list.h"
#include "messages/header/header_text.h"
#include "messages/header/message_header.h"

namespace ko {

// It keeps nothing of the header but its own current number and its count of entries as of the
// header's revision, so it sees what other lists change. No list shows a hidden field.
class HeaderEntryList : public List, public HeaderHolder {
 public:
  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<uint32_t> Count() override;

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ApiResult<uint32_t> GetAttrSize(AttributeId id) override;
  std::optional<AttributeValue> ValueWhenAbsent(AttributeId id) const override;
  ValueType ValueTypeOf(AttributeId id) const override;
  uint16_t GetCodePage() override { return Text().CodePage(); }

  // Goes to the first entry afterwards.
  ApiError Destroy() override;

  // The header for the lists under this one, which need not be its own.
  ApiResult<std::shared_ptr<MessageHeader>> HeaderBuffer() override { return header_; }
  MessageHeader& header() const { return *header_; }
  // It holds all the entries. To change it, or to look at other fields, ask the header.
  const RecordBuffer& record() const { return *record_; }
  HeaderText Text() const { return {GetSession(), record()}; }
  TypeSet mask() const { return mask_; }

  // The current entry's field, or null.
  const TaggedField* SeekCurrent() const;
  FieldId CurrentField() const;
  // Makes that field the current entry. When it is none, the list stays and answers kNoItem.
  ItemId StandOn(FieldId field);

 protected:
  HeaderEntryList(std::shared_ptr<MessageHeader> header, ObjectType type, TypeSet mask);
  const std::shared_ptr<MessageHeader>& shared_header() const { return header_; }
  // Loads the header and goes to the first entry. A derived class calls it from its static `Open`.
  ApiError Init();

  // The entries are those of the `Candidates` that pass `IsEntry`.
  virtual FieldSpan Candidates() const { return record().fields(); }
  virtual bool IsEntry(const TaggedField& field) const { return mask_.Contains(field.type); }

  // Asked before a recipient changes between To, Cc and blind.
  virtual ApiError ChangeEntryKind(FieldId entry, FieldType new_type);

 private:
  bool Shows(const TaggedField& field) const {
    return field.type != FieldType::kHidden && IsEntry(field);
  }
  ApiError SetEntryType(uint32_t type_set);

  struct Counted {
    uint64_t revision = 0;
    uint32_t count = 0;
  };

  std::shared_ptr<MessageHeader> header_;
  const RecordBuffer* record_ = nullptr;
  TypeSet mask_;
  std::optional<Counted> counted_;  // the same fields show the same entries
};

// The type that a caller's type set names. Answers -1 when no field can have it.
ApiResult<FieldType> FieldTypeOfSet(uint32_t type_set);

}  // namespace ko
