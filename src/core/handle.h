// The root of every object that the library hands to a caller: something with attributes.
//
// Operations answer their failure. The last error is only where the exported calls leave the final
// answer for `KoGetLastError`; nothing inside the engine sets or consults it. To learn what a
// handle is, use `dynamic_cast`: the type code is for callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/api_error.h"
#include "core/attribute_value.h"
#include "ko/object_types.h"
#include "platform/bytes.h"

namespace ko {

// One of the KO_OBJECT_ codes.
using ObjectType = uint32_t;

class Handle {
 public:
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  virtual ~Handle() = default;

  // A class answers the ids that it knows and passes the others to its base. Here they fail.
  virtual ApiResult<AttributeValue> GetAttribute(AttributeId id);
  virtual ApiError SetAttribute(AttributeId id, const AttributeInput& value);
  virtual ApiError SetBinaryAttr(AttributeId id, ByteView value);

  // What a caller's read reaches: `GetAttribute`, but for the few attributes that take an argument
  // in the buffer of their value.
  virtual ApiResult<AttributeValue> QueryAttribute(AttributeId id, const AttributeInput& argument);
  // What a caller finds in the buffer after a read that answered -1. For most attributes, no
  // change.
  virtual std::optional<AttributeValue> ValueWhenAbsent(AttributeId id) const;
  // Follows from the type and the value, so only a class with ids of no type overrides it.
  virtual ApiResult<uint32_t> GetAttrSize(AttributeId id);
  virtual ValueType ValueTypeOf(AttributeId id) const { return ValueTypeInId(id); }
  // Whether this session has the right to set the attribute. It informs and enforces nothing.
  virtual ApiResult<bool> MaySet(AttributeId id);

  // Takes in what other processes have changed. False when the class has nothing to take in.
  virtual ApiResult<bool> Refresh() { return false; }
  // The code page of the handle's texts; 0 stands for the session's.
  virtual uint16_t GetCodePage() { return 0; }

  // `GetAttribute` for the engine. A value of the other kind is a failure.
  ApiResult<uint32_t> GetNumber(AttributeId id);
  ApiResult<std::string> GetText(AttributeId id);
  // `GetAttribute` for a caller, whose buffer has room for the value.
  ApiError CopyAttributeTo(AttributeId id, void* buffer);

  ObjectType GetType() const { return type_; }
  bool IsMobileSession() const { return type_ == KO_OBJECT_MOBILE_SESSION; }

  ApiError GetLastError() const { return last_error_; }
  void SetLastError(ApiError error) { last_error_ = error; }

 protected:
  explicit Handle(ObjectType type = KO_OBJECT_OTHER) : type_(type) {}

  void SetType(ObjectType type) { type_ = type; }

 private:
  ObjectType type_;
  ApiError last_error_ = ApiError::kOk;
};

}  // namespace ko
