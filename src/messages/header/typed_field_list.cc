/*
 * Lists the fields directly behind one entry of another list, and can append their texts to the
 * record under another type. Open fixes the starting entry by its id, so later moves of the parent
 * list do not shift the run.
 */
#include "messages/header/typed_field_list.h"

#include <utility>
#include <vector>

namespace ko {
namespace {

// The cast alone is not enough, since other kinds of lists are header entry lists too.
FieldId EntryThatStartsTheRun(Handle& parent) {
  const auto* list = dynamic_cast<const HeaderEntryList*>(&parent);
  const bool has_runs =
      parent.GetType() == KO_OBJECT_RECIPIENTS || parent.GetType() == KO_OBJECT_TYPED_FIELDS;
  return list != nullptr && has_runs ? list->CurrentField() : kNoField;
}

}  // namespace

TypedFieldList::TypedFieldList(std::shared_ptr<MessageHeader> header, TypeSet mask, FieldId start)
    : HeaderEntryList(std::move(header), KO_OBJECT_TYPED_FIELDS, mask), start_(start) {}

ApiResult<std::unique_ptr<TypedFieldList>> TypedFieldList::Open(Handle& parent, TypeSet mask) {
  KO_ASSIGN_OR_RETURN(auto header, HeaderOf(parent));
  std::unique_ptr<TypedFieldList> list(
      new TypedFieldList(std::move(header), mask, EntryThatStartsTheRun(parent)));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiError TypedFieldList::Create(const NewItem& item) {
  if (item.source == nullptr) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const FieldType type, FieldTypeOfSet(item.position));
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header().Record());
  // The run may end the record, and then grows with each copy.
  const FieldSpan run = Candidates();
  // A real copy, because the first append ends the life of the span.
  const std::vector<TaggedField> entries(run.begin(), run.end());
  for (const TaggedField& entry : entries) {
    KO_RETURN_IF_ERROR(record->AppendField(type, TextData(type, entry.Text())));
  }
  return ApiError::kOk;
}

}  // namespace ko
