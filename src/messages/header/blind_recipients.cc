#include "messages/header/blind_recipients.h"

#include <string>

#include "core/session/session.h"
#include "ko/directory_attributes.h"
#include "messages/header/header_text.h"

namespace ko {
namespace {

constexpr TypeSet kOpenlyNamedTypes =
    FieldType::kTo | FieldType::kToMarked | FieldType::kCc | FieldType::kCcMarked;

enum class BlindReader : uint8_t { kSender, kPostOffice, kRecipient };

void BlankField(RecordBuffer& record, const TaggedField& field) {
  record.SetType(field.id, FieldType::kHidden);
  // Data of the same length always fit.
  IgnoreFailure(record.SetData(field.id, std::string(field.data.size(), '\0')));
}

void BlankEntry(RecordBuffer& record, const TaggedField& name) {
  BlankField(record, name);
  for (const TaggedField& member : record.Group(name.id)) BlankField(record, member);
}

// A guest has no name, and must not pass for the sender of a message that names none.
ApiResult<bool> NamesTheUser(Session& session, const RecordBuffer& record, FieldSpan fields,
                             TypeSet types) {
  if (session.UserName().empty()) return false;
  KO_ASSIGN_OR_RETURN(
      const TaggedField* found,
      HeaderText(session, record).FindFieldByText(fields, types, session.UserName()));
  return found != nullptr;
}

ApiResult<BlindReader> IdentifyReader(Session& session, const RecordBuffer& record) {
  if (const TaggedField* sender = record.FindField(FieldType::kSender)) {
    KO_ASSIGN_OR_RETURN(const bool sent_it,
                        NamesTheUser(session, record, {sender, 1}, FieldType::kSender));
    if (sent_it) return BlindReader::kSender;
  }
  if (session.UserEntryId() == 0) return BlindReader::kRecipient;
  KO_ASSIGN_OR_RETURN(const uint32_t status, session.GetNumber(KO_ATTR_USER_STATUS));
  return (status & KO_ENTRY_IS_POST_OFFICE) != 0 ? BlindReader::kPostOffice
                                                 : BlindReader::kRecipient;
}

ApiResult<bool> MaySeeBlindName(Session& session, BlindReader reader, const RecordBuffer& record,
                                const TaggedField& name) {
  if (reader == BlindReader::kRecipient) {
    return NamesTheUser(session, record, {&name, 1}, kBlindTypes);
  }
  if (name.type != FieldType::kBlind) return false;
  const FieldSpan route = record.RunAfter(name.id, FieldType::kLocation | FieldType::kComment);
  return NamesTheUser(session, record, route, FieldType::kLocation);
}

ApiResult<BlindReader> BlankForReader(Session& session, RecordBuffer& record) {
  if (record.FindField(kBlindTypes) == nullptr) return BlindReader::kRecipient;
  KO_ASSIGN_OR_RETURN(const BlindReader reader, IdentifyReader(session, record));
  if (reader == BlindReader::kSender) return reader;
  for (const TaggedField& field : record.fields()) {
    if (!kBlindTypes.Contains(field.type)) continue;
    KO_ASSIGN_OR_RETURN(const bool visible, MaySeeBlindName(session, reader, record, field));
    if (!visible) BlankEntry(record, field);
  }
  return reader;
}

// A name that a holder has hidden in the stored message may have been a blind one.
void BlankFieldsHiddenInStorage(RecordBuffer& record) {
  for (const TaggedField& field : record.fields()) {
    if (field.type == FieldType::kHidden) BlankField(record, field);
  }
}

}  // namespace

ApiError BlankHiddenRecipients(Session& session, RecordBuffer& record) {
  BlankFieldsHiddenInStorage(record);
  return BlankForReader(session, record).status();
}

ApiError HideBlindRecipients(Session& session, RecordBuffer& record) {
  BlankFieldsHiddenInStorage(record);
  KO_ASSIGN_OR_RETURN(const BlindReader reader, BlankForReader(session, record));
  if (reader != BlindReader::kRecipient || record.FindField(kOpenlyNamedTypes) != nullptr) {
    return ApiError::kOk;
  }
  for (const TaggedField& field : record.fields()) {
    if (field.type == FieldType::kBlind) record.SetType(field.id, FieldType::kTo);
    if (field.type == FieldType::kBlindMarked) record.SetType(field.id, FieldType::kToMarked);
  }
  return ApiError::kOk;
}

void BlankAllBlindRecipients(RecordBuffer& record) {
  for (const TaggedField& field : record.fields()) {
    if (kBlindTypes.Contains(field.type)) BlankEntry(record, field);
  }
}

}  // namespace ko
