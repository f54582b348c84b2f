// The calls that shape an extended view.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "core/lists/extended_view.h"
#include "ko/list_calls.h"

namespace ko {

extern "C" {

KoError KO_CALL KoSetColumns(KoHandle view, const uint32_t* ids) {
  return AnswerCode(view,
                    [&](ExtendedView& self) { return self.SetColumns(TerminatedWords(ids)); });
}

KoError KO_CALL KoAddColumns(KoHandle view, const uint32_t* ids) {
  return AnswerCode(view,
                    [&](ExtendedView& self) { return self.AddColumns(TerminatedWords(ids)); });
}

KoError KO_CALL KoSetSortFields(KoHandle view, const KoSortField* fields, int16_t count) {
  return AnswerCode(view, [&](ExtendedView& self) {
    if (count <= 0) return self.SetSortFields({});
    if (fields == nullptr) return ApiError::kFailed;
    return self.SetSortFields({fields, static_cast<size_t>(count)});
  });
}

KoError KO_CALL KoSetCriteriaFunc(KoHandle view, KoCriteriaFunc procedure, void* user_data) {
  return AnswerCode(view, [&](ExtendedView& self) {
    if (procedure == nullptr) return self.SetCriteriaFunc(nullptr);
    return self.SetCriteriaFunc(
        [procedure, user_data](List& inner) { return procedure(ToCaller(&inner), user_data); });
  });
}

KoError KO_CALL KoSyncRow(KoHandle view, const uint32_t* item_ids, uint16_t operations) {
  return AnswerCode(view, [&](ExtendedView& self) {
    return item_ids != nullptr ? self.SyncRows(TerminatedWords(item_ids), operations)
                               : ApiError::kFailed;
  });
}

}  // extern "C"
}  // namespace ko
