/*
 * Appends the fields of one recipient to a header record, and gives the sender the hop that leads
 * back here. Start writes the name and keeps its id. What is appended next joins that name, so one
 * entry has to be finished before another is started, with its locations directly after the name.
 */
#include "messages/recipients/entry_writer.h"

#include <bit>

#include "core/session/session.h"
#include "ko/recipients.h"
#include "messages/header/header_text.h"

namespace ko {

ApiResult<FieldType> PersonNameType(uint32_t kind) {
  // Zero and a mix of two bits both fail has_single_bit, so what reaches the cast is one kind.
  if (!std::has_single_bit(kind) || (kind & KO_RECIPIENTS_WITH_MENTIONS) == 0) {
    return ApiError::kFailed;
  }
  return static_cast<FieldType>(CodeOfTypeSet(kind));
}

ApiResult<EntryWriter> EntryWriter::Start(Session& session, RecordBuffer& record, FieldType type,
                                          std::string_view name) {
  KO_ASSIGN_OR_RETURN(const FieldId entry, AppendText(session, record, type, name));
  return EntryWriter(session, record, entry);
}

ApiError EntryWriter::AppendEntryText(FieldType type, std::string_view text) {
  return AppendText(session_, record_, type, text).status();
}

ApiError EntryWriter::AppendLocations(std::span<const DirectoryEntryFacts> route) {
  for (const DirectoryEntryFacts& hop : route) {
    KO_RETURN_IF_ERROR(AppendEntryText(FieldType::kLocation, hop.name));
  }
  return ApiError::kOk;
}

ApiError EntryWriter::AppendOwnHopIfSenderIsRemote() {
  // A sender without locations is local, and so is one whose first location is our own. A name
  // beside either needs nothing more.
  const FieldSpan locations =
      record_.RunAfter(record_.FindFieldId(FieldType::kSender), FieldType::kLocation);
  if (locations.empty()) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::string own, HomePostOfficeName(session_));
  KO_ASSIGN_OR_RETURN(const bool sender_is_here,
                      HeaderText(session_, record_).CompareFieldText(locations.front(), own));
  return sender_is_here ? ApiError::kOk : AppendEntryText(FieldType::kLocation, own);
}

// Can be called again for each recipient: with the sender at P and the own name H, the first call
// makes his locations P, H, and the next finds H last and adds nothing.
ApiError EntryWriter::AddOwnHopToSender() {
  FieldId last = record_.FindFieldId(FieldType::kSender);
  if (last == kNoField) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const std::string own, HomePostOfficeName(session_));
  if (const FieldSpan locations = record_.RunAfter(last, FieldType::kLocation);
      !locations.empty()) {
    KO_ASSIGN_OR_RETURN(const bool ends_here,
                        HeaderText(session_, record_).CompareFieldText(locations.back(), own));
    if (ends_here) return ApiError::kOk;
    last = locations.back().id;
  }
  return InsertText(session_, record_, record_.NextField(last), FieldType::kLocation, own).status();
}

}  // namespace ko
