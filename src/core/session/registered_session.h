// A session that also has the application's preferences, which the user's mailbox stores.
#pragma once

#include "core/session/session.h"
#include "store/record_reference.h"

namespace ko {

// Only an administrator sets anything at all through it, and nearly every read needs a login.
class RegisteredSession final : public Session {
 public:
  static ApiResult<std::unique_ptr<Session>> Open(std::string_view path, OptionTable options,
                                                  std::unique_ptr<SessionServices> services);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ValueType ValueTypeOf(AttributeId id) const override;

 private:
  using Session::Session;

  RecordReference PreferencesRecord() const { return {MailboxFileId(), kPreferencesRecord}; }
  ApiResult<Bytes> ReadPreferenceText() const;
};

}  // namespace ko
