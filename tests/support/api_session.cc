/*
 * Opens sessions and creates post offices for tests, with the options both need. A session is a
 * handle whose closer also logs out, and the lists opened on it are handles of their own. A post
 * office keeps its name and directory but no session: each login opens a new one, and adding an
 * entry uses an administrator's session that ends with the call.
 */
#include "support/api_session.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ko::test {
namespace {

// The answer of the logout is dropped, because sessions that never logged in are closed this way
// too. What counts is the answer of the close.
KoError KO_CALL LogOutAndClose(KoHandle session) {
  KoLogoutSession(session);
  return KoCloseSession(session);
}

KoHandle OpenOrThrow(const std::string& path, const std::vector<KoOption>& options, uint32_t mode) {
  KoError error = KO_OK;
  KoHandle session = KoOpenRegisteredSession(path.c_str(), mode, &error, options.data(),
                                             static_cast<uint16_t>(options.size()));
  RequireOk(error, "opening a session");
  return session;
}

}  // namespace

std::vector<KoOption> ApplicationOptions(std::vector<KoOption> first) {
  // The options hold pointers to these values, so they are static and outlast the call.
  static constexpr KoClientInfo kClient{0, 1, 103, 8, 0, 0, 3, 1, 33};
  static constexpr uint16_t kOn = 1;
  first.insert(first.end(), {{KO_OPT_APPLICATION_NAME, "Tests"},
                             {KO_OPT_CLIENT_INFO, &kClient},
                             {KO_OPT_NO_EXTERNAL_PROGRAM, &kOn}});
  return first;
}

// The caller's string must live as long as the options, which keep a pointer to its characters.
// With no options of the caller's own, 12 are added here and 3 by ApplicationOptions, 15 in all.
std::vector<KoOption> CreationOptions(const std::string& directory, std::vector<KoOption> first) {
  static const std::string kTemplate = TemplateDirectory();
  static constexpr uint32_t kCodePage = 437;
  first.insert(first.end(), {{KO_OPT_TEMPLATE_DIRECTORY, kTemplate.c_str()},
                             {KO_OPT_NEW_DIRECTORY, directory.c_str()},
                             {KO_OPT_LANGUAGE, "en"},
                             {KO_OPT_CODE_PAGE, &kCodePage},
                             {KO_OPT_INBOX_NAME, "Inbox"},
                             {KO_OPT_OUTBOX_NAME, "Outbox"},
                             {KO_OPT_MESSAGE_LOG_NAME, "Message Log"},
                             {KO_OPT_DRAFTS_NAME, "Drafts"},
                             {KO_OPT_STATIONERY_NAME, "Stationery"},
                             {KO_OPT_SESSION_LOG_NAME, "Session Log"},
                             {KO_OPT_TRASH_NAME, "Trash"},
                             {KO_OPT_USER_FOLDERS_NAME, "Folders"}});
  return ApplicationOptions(std::move(first));
}

ApiSession::ApiSession(const std::string& path, std::vector<KoOption> options, uint32_t mode)
    : ApiHandle(OpenOrThrow(path, ApplicationOptions(std::move(options)), mode), LogOutAndClose) {}

ApiSession::ApiSession(const std::string& path, const std::string& name,
                       const std::string& password)
    : ApiSession(path) {
  // The delegated constructor has finished by now, so a throw here still runs the destructor, and
  // the session is closed when the login fails.
  RequireOk(KoLoginSession(get(), name.c_str(), password.c_str()), "logging in " + name);
}

ApiHandle ApiSession::TryOpen(uint32_t type, const void* parent) const {
  return ApiHandle(KoOpen(get(), parent, type));
}

ApiHandle ApiSession::Open(uint32_t type, const void* parent) const {
  ApiHandle list = TryOpen(type, parent);
  if (list.get() != nullptr) return list;
  throw std::runtime_error("opening type " + std::to_string(type) + " failed with " +
                           std::to_string(KoGetLastError(get())));
}

ApiHandle ApiSession::OpenUnder(ApiHandle parent, uint32_t type) const {
  // The child is opened before the parent is moved into it. The move passes on the same KoHandle,
  // so the child stays valid, and if the opening throws, the parent closes on the way out.
  ApiHandle list = Open(type, parent);
  list.Adopt(std::move(parent));
  return list;
}

ApiHandle ApiSession::OpenAt(uint32_t type, const std::string& name, const void* parent) const {
  ApiHandle list = Open(type, parent);
  // Throws if the name is not there, and the list then closes itself.
  list.GoTo(name);
  return list;
}

ApiPostOffice::ApiPostOffice(std::string_view name, std::vector<KoOption> options) : name_(name) {
  // A user name among the caller's options selects the mobile call. CreationOptions adds no such
  // option, so a plain list gets KoCreateLanPO.
  const bool mobile = std::any_of(options.begin(), options.end(), [](const KoOption& given) {
    return given.id == KO_OPT_USER_NAME;
  });
  options = CreationOptions(path(), std::move(options));
  const auto create = mobile ? KoCreateMobilePO : KoCreateLanPO;
  RequireOk(create(name_.c_str(), std::string(kAdministratorPassword).c_str(), options.data(),
                   static_cast<uint16_t>(options.size())),
            "creating the post office");
}

ApiSession ApiPostOffice::Administrator() const {
  // The administrator logs in under the name of the post office itself, with the password given at
  // its creation.
  return LogIn(name_, std::string(kAdministratorPassword));
}

ApiSession ApiPostOffice::LogIn(const std::string& name, const std::string& password) const {
  return {path(), name, password};
}

ApiSession ApiPostOffice::Guest() const {
  ApiSession session(path());
  RequireOk(KoLoginGuestSession(session), "logging in a guest");
  return session;
}

uint32_t ApiPostOffice::AddUser(const std::string& name, const std::string& password) const {
  return AddEntry(name, KO_LETTER_USER, nullptr, password.c_str());
}

uint32_t ApiPostOffice::AddEntry(const std::string& name, char letter, const char* location,
                                 const char* password) const {
  // Declared before the directory list, so it is destroyed after it: the list closes first, then
  // the session logs out.
  const ApiSession administrator = Administrator();
  const ApiHandle directory = administrator.Open(KO_TYPE_DIRECTORY);
  RequireOk(KoDirCreate(directory, name.c_str(), static_cast<uint16_t>(letter), nullptr, location,
                        password),
            "adding " + name);
  // Relies on the list standing on the entry just created. The id is read before the two handles
  // close.
  return KoCurrent(directory);
}

ApiSession ApiPostOffice::NewUser(const std::string& name) const {
  // Both calls leave the password to its default, which is the same for each, so the login matches
  // the new entry.
  AddUser(name);
  return LogIn(name);
}

}  // namespace ko::test
