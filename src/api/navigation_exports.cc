// The calls that walk, search and count a list.

#include "api/export_frame.h"
#include "api/locate.h"
#include "ko/list_calls.h"

namespace ko {
namespace {

// Callers of some lists find a last error after a move that reached no item.
template <typename Move>
uint32_t AnswerItem(KoHandle list, Move move) {
  return AnswerNumber(list, [&](List& self) -> ApiResult<ItemId> {
    KO_ASSIGN_OR_RETURN(const ItemId item, move(self));
    if (item == kNoItem) KO_RETURN_IF_ERROR(self.ErrorAtEnd());
    return item;
  });
}

uint32_t AnswerMovement(KoHandle list, Movement movement) {
  return AnswerItem(list, [&](List& self) { return self.Move(movement); });
}

}  // namespace

extern "C" {

uint32_t KO_CALL KoFirst(KoHandle list) { return AnswerMovement(list, Movement::kFirst); }
uint32_t KO_CALL KoLast(KoHandle list) { return AnswerMovement(list, Movement::kLast); }
uint32_t KO_CALL KoNext(KoHandle list) { return AnswerMovement(list, Movement::kNext); }
uint32_t KO_CALL KoPrev(KoHandle list) { return AnswerMovement(list, Movement::kPrev); }

uint32_t KO_CALL KoMatch(KoHandle list, uint32_t id, const void* value, uint32_t flags) {
  return AnswerItem(list, [&](List& self) -> ApiResult<ItemId> {
    if (value == nullptr) return ApiError::kFailed;
    return self.Match(id, AttributeInput::FromCaller(id, value), flags);
  });
}

uint32_t KO_CALL KoLocate(KoHandle list, uint32_t position) {
  return AnswerItem(list, [&](List& self) { return LocatePosition(self, position); });
}

uint32_t KO_CALL KoCurrent(KoHandle list) {
  return AnswerFact(list, [](List& self) { return self.Current(); });
}

uint32_t KO_CALL KoCount(KoHandle list) {
  return AnswerNumber(list, [](List& self) { return self.Count(); });
}

uint32_t KO_CALL KoCapacity(KoHandle list) {
  return AnswerFact(list, [](List& self) { return self.Capacity(); });
}

KoError KO_CALL KoSetCriteria(KoHandle /*list*/, ...) {
  const ApiLock lock;
  return KO_OK;
}

}  // extern "C"
}  // namespace ko
