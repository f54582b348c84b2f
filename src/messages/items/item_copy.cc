/*
 * Copies the optional fields of an item and then its representations into an item of another
 * message. The mode is read twice for each representation: `TreatmentInMode` decides whether it is
 * copied, made empty or left out, and `SharingInMode` whether a copy may share its data. The first
 * failure ends the work, and what the target has received by then stays in it.
 */
#include "messages/items/item_copy.h"

#include <string>
#include <utility>

#include "core/progress.h"
#include "messages/header/header_text.h"
#include "messages/items/item_title.h"

namespace ko {
namespace {

enum class CopyTreatment : uint8_t { kCopy, kMakeEmpty, kSkip };

// The mode selects among text formats only; entries of other classes are always copied. Take an
// item with `KO_FORMAT_TEXT` and a rich format: the rich modes copy the rich one and make the
// plain one empty, and the plain modes copy the plain one and skip the rich one.
CopyTreatment TreatmentInMode(const ItemEntry& entry, uint32_t mode) {
  if (entry.item_class != ItemClass::kText) return CopyTreatment::kCopy;
  const ItemFormat* format = FormatOfEntry(entry);
  // An entry whose format is not in the table goes on as id 0 and meets the same tests.
  const FormatId id = format != nullptr ? format->id : 0;
  switch (mode) {
    case KO_COPY_ITEM_RICH:
    case KO_COPY_ITEM_RICH_SHARED:
      if (id == KO_FORMAT_TEXT || id == KO_FORMAT_TEXT_LAYOUT) return CopyTreatment::kMakeEmpty;
      return IsRichTextFormat(id) ? CopyTreatment::kCopy : CopyTreatment::kSkip;
    case KO_COPY_ITEM_PLAIN:
    case KO_COPY_ITEM_PLAIN_SHARED:
      return IsRichTextFormat(id) ? CopyTreatment::kSkip : CopyTreatment::kCopy;
    default:
      return CopyTreatment::kCopy;
  }
}

// The two modes of a pair differ only here. Mode 0 copies everything, as an unknown mode does, but
// without sharing.
Sharing SharingInMode(uint32_t mode) {
  const bool refused = mode == 0 || mode == KO_COPY_ITEM_RICH || mode == KO_COPY_ITEM_PLAIN;
  return refused ? Sharing::kNone : Sharing::kAllowed;
}

// Empty when the field says no more than its absence would.
ApiResult<std::string> CopiedSubFieldData(const TaggedField& field, const ItemList& source,
                                          const ItemList& target) {
  if (field.type == FieldType::kItemText) {
    // The text goes along with the source's code page, the one it is stored in, while the session
    // and record are the target's.
    return HeaderText(target.header().session(), target.record())
        .Data(field.type, field.Text(), source.header().CodePage());
  }
  // Item numbers have their own value for none; for the other numeric fields it is 0.
  const uint32_t absent = field.type == FieldType::kItemNumber ? kNoItemNumber : 0;
  return field.Number() == absent ? std::string() : NumberData(field.type, field.Number());
}

ApiError CopySubFields(const ItemList& source, const ItemList& target) {
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, target.header().Record());
  for (const FieldType type : kItemSubFields) {
    // Each message has its own record, so the field is found by the source's title and set under
    // the target's.
    const TaggedField* field = FindSubField(source.record(), source.title(), type);
    if (field == nullptr) continue;
    KO_ASSIGN_OR_RETURN(std::string data, CopiedSubFieldData(*field, source, target));
    if (data.empty()) continue;
    KO_RETURN_IF_ERROR(SetSubField(*record, target.title(), type, std::move(data)));
  }
  return ApiError::kOk;
}

}  // namespace

ApiError CopyItem(const ItemList& source, ItemList target, uint32_t mode, ProgressReport& report,
                  Handle* context) {
  KO_RETURN_IF_ERROR(CopySubFields(source, target));
  for (const Representation& representation : source.Representations()) {
    // Comes before the treatment is known, so representations that are skipped count as steps too.
    report.Step(0);
    const ItemEntry& entry = representation.entry;
    const CopyTreatment treatment = TreatmentInMode(entry, mode);
    if (treatment == CopyTreatment::kMakeEmpty) KO_RETURN_IF_ERROR(target.Create(entry));
    // Whatever goes wrong in a copy is answered as the general failure, whereas an error from
    // `Create` above is passed on as it is.
    if (treatment == CopyTreatment::kCopy &&
        !IsOk(target.CreateCopy(source.header(), entry, SharingInMode(mode), context))) {
      return ApiError::kFailed;
    }
  }
  return ApiError::kOk;
}

}  // namespace ko
