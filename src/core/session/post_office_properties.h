// The password rules of a session's post office, as a handle of their own.
#pragma once

#include "core/handle.h"
#include "store/record_reference.h"

namespace ko {

class Session;

class PostOfficeProperties final : public Handle {
 public:
  explicit PostOfficeProperties(Session& session)
      : Handle(KO_OBJECT_PROPERTIES), session_(session) {}

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ValueType ValueTypeOf(AttributeId id) const override;

 private:
  ApiResult<RecordReference> OwnEntry() const;

  Session& session_;
};

}  // namespace ko
