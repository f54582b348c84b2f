#include "core/session/own_post_office.h"

#include "core/session/stored_setting.h"
#include "core/values/name_text.h"
#include "platform/intl.h"
#include "postoffice/entry_kinds.h"
#include "postoffice/settings.h"
#include "store/indexes/index_search.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

ApiResult<RecordId> FindReservedEntry(PostOfficeHandle& post_office) {
  CriteriaProgram is_update_board;
  is_update_board.AddFieldTerm(FieldTag::kBoardSubtype, CriteriaToken::kBitAnd,
                               kDirectoryUpdateBoardSubtype);
  KO_ASSIGN_OR_RETURN(
      const std::optional<RecordReference> board,
      FindFirstRecord(post_office, {kDirectoryFile, kEntriesByKind},
                      KeyStartsWith({static_cast<uint32_t>(EntryKind::kBoard)}), is_update_board));
  return board ? board->id : 0;
}

ApiResult<uint32_t> ReadIdOnce(PostOfficeHandle& post_office, FieldTag field, uint32_t& cache) {
  if (cache == 0) {
    KO_ASSIGN_OR_RETURN(cache, ReadStoredNumber(post_office, kMessageIndexRecord, field));
  }
  return cache;
}

}  // namespace

ApiError OwnPostOffice::Load(PostOfficeHandle& post_office) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office, kPostOfficeRecord));
  KO_ASSIGN_OR_RETURN(entry_, record.Number(FieldTag::kOwnEntry));
  KO_ASSIGN_OR_RETURN(mobile_owner_, record.NumberOr(FieldTag::kMobileOwner, 0));

  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenRecord(post_office, {kDirectoryFile, entry_}));
  KO_RETURN_IF_ERROR(ReloadName(post_office));
  code_page_ = static_cast<uint16_t>(entry.Number(FieldTag::kCodePage).value_or(kCodePageOemUs));
  KO_ASSIGN_OR_RETURN(const uint32_t flags, entry.NumberOr(FieldTag::kPostOfficeFlags, 0));
  SetFlags(flags);
  automatic_updates_ = (flags & kAutomaticUpdatesSetting) != 0;

  KO_ASSIGN_OR_RETURN(const uint32_t mobile_mailbox,
                      ReadStoredNumber(post_office, kMessageIndexRecord, FieldTag::kMobileMailbox));
  is_mobile_ = mobile_mailbox != 0;
  KO_ASSIGN_OR_RETURN(reserved_entry_, FindReservedEntry(post_office));
  return ApiError::kOk;
}

ApiError OwnPostOffice::ReloadName(PostOfficeHandle& post_office) {
  KO_ASSIGN_OR_RETURN(const std::string parts,
                      GetRecordText(post_office, {kDirectoryFile, entry_}, FieldTag::kName));
  name_ = JoinPairLastFirst(parts);
  return ApiError::kOk;
}

void OwnPostOffice::SetFlags(uint32_t flags) {
  compare_option_ = (flags & kCompareSetting) != 0;
  if (compare_option_) compare_flags_ |= kComparePostOfficeOption;
}

ApiResult<uint32_t> OwnPostOffice::UniqueId(PostOfficeHandle& post_office) {
  return ReadIdOnce(post_office, FieldTag::kUniqueId, unique_id_);
}

ApiResult<uint32_t> OwnPostOffice::SecondUniqueId(PostOfficeHandle& post_office) {
  return ReadIdOnce(post_office, FieldTag::kSecondUniqueId, second_unique_id_);
}

}  // namespace ko
