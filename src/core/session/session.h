// One caller's connection to one post office. Every list, message and stream works for a session,
// and must go before it does.
//
// The typed accessors need no login. The attributes are what callers see, and most of them do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/handle.h"
#include "core/options.h"
#include "core/session/client_profile.h"
#include "core/session/component_use.h"
#include "core/session/login_state.h"
#include "core/session/own_post_office.h"
#include "core/session/session_services.h"
#include "core/session/session_temp_directory.h"
#include "core/session/session_token.h"
#include "core/streams/open_file_table.h"
#include "core/values/text_converter.h"
#include "ko/callbacks.h"
#include "ko/session_attributes.h"
#include "postoffice/login/login.h"
#include "store/indexes/criteria_program.h"

namespace ko {

class BlobStream;
class List;
class PostOffice;
class PostOfficeHandle;

// What the caller has chosen for the life of one session.
struct SessionPreferences {
  uint16_t auto_receipt = 1;         // KO_ATTR_AUTO_RECEIPT
  uint16_t force_code_page = 0;      // KO_ATTR_FORCE_CODE_PAGE
  bool hide_format32_items = false;  // KO_ATTR_HIDE_FORMAT_32
  bool folder_name_check_off = true;
};

// Whether the session's own mailbox is closed like any other.
enum class OwnMailbox : uint8_t { kKeepOpen, kClose };

class Session : public Handle {
 public:
  // The session is not logged in, unless the options make it a delegate's.
  static ApiResult<std::unique_ptr<Session>> Open(std::string_view path, OptionTable options,
                                                  std::unique_ptr<SessionServices> services);
  // Does not log out.
  ~Session() override;

  // The post office.

  PostOffice& GetPostOffice() const { return *post_office_; }
  PostOfficeHandle& GetPostOfficeHandle() const;
  const std::string& PostOfficePath() const { return path_; }
  OwnPostOffice& own_post_office() { return own_; }
  RecordId PostOfficeId() const { return own_.entry(); }
  const std::string& PostOfficeName() const { return own_.name(); }
  RecordId ReservedEntryId() const { return own_.reserved_entry(); }
  RecordId MobileOwnerId() const { return own_.mobile_owner(); }
  ApiResult<uint32_t> PostOfficeUniqueId() { return own_.UniqueId(GetPostOfficeHandle()); }
  ApiResult<uint32_t> PostOfficeSecondUniqueId() {
    return own_.SecondUniqueId(GetPostOfficeHandle());
  }

  // Logging in and out. A second login without a logout between answers -1.

  // The warnings -7 and -8 come with a login that stands. Any other failure leaves none.
  ApiError Login(std::string_view name, const LoginCredentials& credentials);
  ApiError LoginGuest();
  // Sends the queued directory updates, whose failure is the answer and stops nothing. Then forgets
  // all about the user, and closes the mailbox under the lists that are still on it.
  ApiError Logout();

  const LoginState& login() const { return login_; }
  uint16_t LoginKind() const { return login_.kind; }
  bool IsLoggedIn() const { return login_.kind != KO_LOGIN_NONE; }
  bool IsFullAdministrator() const { return login_.kind == KO_LOGIN_POST_OFFICE; }
  bool IsAdministrator() const {
    return IsFullAdministrator() || login_.kind == KO_LOGIN_ADMINISTRATOR_USER;
  }
  uint32_t RightsMask() const { return login_.rights; }
  // Whether the user has any of these KO_RIGHT_ bits.
  bool HasRight(uint32_t mask) const { return (login_.rights & mask) != 0; }
  RecordId UserEntryId() const { return login_.user; }
  const std::string& UserName() const { return login_.user_name; }
  StoreFileId MailboxFileId() const { return login_.mailbox; }
  // In a delegate session the user who really acts; otherwise 0.
  RecordId OpeningUserId() const { return login_.delegate; }
  // The entry of the post office at which the user is located.
  RecordId UserPostOfficeId() const {
    return IsFullAdministrator() ? login_.user : login_.user_post_office;
  }

  // The first also answers 0 when the user has no password.
  ApiError VerifyOldPassword(std::string_view password);
  ApiError VerifyOldCallPassword(std::string_view password);

  // Drops one reference to a mailbox file.
  ApiError CloseMailboxFile(StoreFileId mailbox, OwnMailbox own = OwnMailbox::kKeepOpen);

  // Texts.

  TextConverter Text() const;
  uint16_t CodePage() const { return own_.code_page(); }
  bool CompareOption() const { return own_.compare_option(); }
  uint16_t CompareFlags() const { return own_.compare_flags(); }
  // Whether the session's code page applies even to a message that names its own.
  bool ForcesCodePage() const { return preferences_.force_code_page != 0; }
  // Answers the earlier value.
  uint16_t SetForceCodePage(uint16_t force) {
    return std::exchange(preferences_.force_code_page, force);
  }
  // A text attribute of a handle whose texts are in `handle_code_page`.
  ApiResult<std::string> GetAttributeInCodePage(Handle& handle, uint16_t handle_code_page,
                                                AttributeId id, uint16_t wanted_code_page);

  // The application and its choices.

  ClientProfile& client() { return client_; }
  SessionPreferences& preferences() { return preferences_; }
  KoTaskCallback TaskCallback() const { return task_callback_; }
  void SetTaskCallback(KoTaskCallback callback) { task_callback_ = callback; }
  uint32_t Token() const { return token_.value(); }

  // What the session keeps for its lists and streams.

  // Ends in a separator.
  const std::string& TempDirectory() const { return temp_directory_.path(); }
  OpenFileTable& GetOpenFileTable() { return open_files_; }
  // Shared by all who read message texts, so seek before each use.
  BlobStream& TextStream() { return *text_stream_; }
  SessionServices& services() { return *services_; }
  // The session's own list over the whole directory, made at first use. Anyone may move it.
  ApiResult<List*> DirectoryHandle();
  // A list of the user's folders that a caller has closed, kept for the next who wants one; or
  // null.
  std::unique_ptr<List>& SpareFolderList() { return spare_folder_list_; }
  // The filter that all lists over the whole directory share; empty until one of them builds it.
  CriteriaProgram& DirectoryCriteria() { return directory_criteria_; }

  // Reads the names of the post office and of the user again.
  ApiError ReloadNames();
  // To be called when the directory file has been refreshed.
  ApiError DirectoryChanged();
  // To be called when another entry has become that of the post office, and so of its user.
  ApiError OwnEntryChanged();

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;
  ValueType ValueTypeOf(AttributeId id) const override;
  ApiResult<bool> Refresh() override;
  uint16_t GetCodePage() override { return CodePage(); }

 protected:
  explicit Session(std::unique_ptr<SessionServices> services);

  // The second half of every Open. After a failure the object can only be destroyed.
  ApiError Connect(std::string_view path, OptionTable options);

 private:
  ApiError OpenDatabase(OptionTable options, const Session* parent);
  ApiError CompleteLogin(std::string_view name, const ko::Login& login);
  ApiError LoginAsDelegate(const Session& parent, OptionTable options);
  ApiError LoadUserEntry();

  // Each member goes before those above it, which it may still need.
  std::string path_;
  ClientProfile client_;
  SessionPreferences preferences_;
  KoTaskCallback task_callback_ = nullptr;
  SessionToken token_;
  SessionTempDirectory temp_directory_;
  ComponentUse components_;
  std::unique_ptr<PostOffice> post_office_;
  OwnPostOffice own_;
  LoginState login_;
  OpenFileTable open_files_;
  std::unique_ptr<BlobStream> text_stream_;
  std::unique_ptr<SessionServices> services_;
  CriteriaProgram directory_criteria_;
  std::unique_ptr<List> directory_;
  std::unique_ptr<List> spare_folder_list_;
};

}  // namespace ko
