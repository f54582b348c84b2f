// Between the opaque handles of callers and the objects behind them. A `KoHandle` is the address of
// a `Handle`, so every one can tell its class.
#pragma once

#include "core/lists/list.h"
#include "ko/handle.h"

namespace ko {

inline KoHandle ToCaller(Handle* object) { return reinterpret_cast<KoHandle>(object); }
inline Handle* FromCaller(KoHandle handle) { return reinterpret_cast<Handle*>(handle); }

// Null for a null handle and for one of another class. A view that is no `Object` itself stands for
// the list that it shows.
template <typename Object>
Object* ObjectBehind(KoHandle handle) {
  if (auto* object = dynamic_cast<Object*>(FromCaller(handle))) return object;
  auto* list = dynamic_cast<List*>(FromCaller(handle));
  return list != nullptr ? dynamic_cast<Object*>(&list->Target()) : nullptr;
}

// For a parent, source or folder that may be left out: the list, the one that a view shows, or
// null for none. A handle of another class fails, and never passes for none.
inline ApiResult<List*> OptionalList(KoHandle handle) {
  if (handle == nullptr) return nullptr;
  List* list = ObjectBehind<List>(handle);
  if (list == nullptr) return ApiError::kFailed;
  return &list->Target();
}

}  // namespace ko
