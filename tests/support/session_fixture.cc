/*
 * Opens sessions for tests with services that answer from a table of grants instead of from the
 * layers above. OpenLoggedIn builds on OpenSession, which hands Session::Open the options of
 * TestOptions and the services of TestServices. Those services give out a directory list that
 * reads the directory file through its index by name, and take rights and delegations from their
 * copy of the grants.
 */
#include "support/session_fixture.h"

#include "core/lists/record_list.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

constexpr FieldAttribute kPlainDirectoryFields[] = {
    {KO_ATTR_NAME, FieldTag::kName},
    {KO_ATTR_ENTRY_STATUS, FieldTag::kEntryKind},
};

class PlainDirectoryList final : public RecordList {
 public:
  explicit PlainDirectoryList(Session& session)
      : RecordList(session, KO_OBJECT_DIRECTORY, kDirectoryFile) {}

  using RecordList::Init;

  // Ids outside the two mapped fields go to the base class.
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
    const FieldAttribute* field = FindAttribute(kPlainDirectoryFields, id);
    return field != nullptr ? ReadCurrentField(*field) : RecordList::GetAttribute(id);
  }

  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override {
    if (id != KO_ATTR_NAME) return ApiError::kFailed;
    // The names are reloaded only after the record has changed; a failed change returns before
    // that.
    KO_RETURN_IF_ERROR(ChangeCurrentRecord(
        [&](RecordCursor& entry) { return entry.Set(FieldTag::kName, value.Text()); }));
    return GetSession().ReloadNames();
  }
};

class GrantingServices final : public SessionServices {
 public:
  explicit GrantingServices(Grants grants) : grants_(std::move(grants)) {}

  ApiResult<std::unique_ptr<List>> OpenDirectoryList(Session& session) override {
    auto list = std::make_unique<PlainDirectoryList>(session);
    KO_RETURN_IF_ERROR(list->Init({.index = kEntriesByName}));
    return list;
  }

  bool HasQueuedUpdates() const override { return false; }
  ApiError SendQueuedUpdates(Session& /*session*/) override { return ApiError::kOk; }

  ApiResult<std::unique_ptr<List>> OpenList(Session& /*session*/, SessionList /*list*/) override {
    return ApiError::kUnsupported;
  }

  ApiResult<uint32_t> RightsOfUser(Session& /*session*/, RecordId user) override {
    // A user without an entry gets 0, so no rights; operator[] adds that entry to this object's
    // own copy.
    return grants_.rights[user];
  }

  ApiResult<uint32_t> DelegatePermission(Session& /*session*/, RecordId owner,
                                         RecordId delegate) override {
    return grants_.delegates[{owner, delegate}];
  }

 private:
  Grants grants_;
};

}  // namespace

std::unique_ptr<SessionServices> TestServices(const Grants& grants) {
  return std::make_unique<GrantingServices>(grants);
}

// The options hold pointers, so the values behind them are static: the vector outlives this call.
std::vector<KoOption> TestOptions(std::vector<KoOption> first) {
  static constexpr KoClientInfo kClient{0, 1, 103, 8, 0, 0, 3, 1, 33};
  static constexpr uint16_t kOn = 1;
  first.push_back({KO_OPT_APPLICATION_NAME, "Tests"});
  first.push_back({KO_OPT_CLIENT_INFO, &kClient});
  first.push_back({KO_OPT_NO_EXTERNAL_PROGRAM, &kOn});
  return first;
}

std::unique_ptr<Session> OpenSession(const std::string& path, const Grants& grants) {
  return RequireStep(Session::Open(path, TestOptions(), TestServices(grants)));
}

std::unique_ptr<Session> OpenLoggedIn(const std::string& path, std::string_view name,
                                      std::string_view password, const Grants& grants) {
  std::unique_ptr<Session> session = OpenSession(path, grants);
  RequireStep(LogIn(*session, name, password));
  return session;
}

// Hands back the error instead of throwing, so that a test can look at a refused login;
// OpenLoggedIn adds the throw.
ApiError LogIn(Session& session, std::string_view name, std::string_view password) {
  return session.Login(name, PasswordCredentials{std::string(password)});
}

}  // namespace ko::test
