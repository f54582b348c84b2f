// Where each attribute of a session comes from, and where it goes.

#include <array>
#include <bit>
#include <optional>

#include "core/lists/list.h"
#include "core/session/entry_names.h"
#include "core/session/post_office_facts.h"
#include "core/session/post_office_settings.h"
#include "core/session/session.h"
#include "core/session/session_passwords.h"
#include "postoffice/settings.h"
#include "store/post_office_handle.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

// The answer of one group of attributes, or nothing for an id of another group.
using GroupAnswer = std::optional<ApiResult<AttributeValue>>;

std::optional<uint32_t> NumberKnownWithoutLogin(Session& session, AttributeId id) {
  switch (id) {
    case KO_ATTR_CODE_PAGE:
    case KO_ATTR_SESSION_CODE_PAGE:
      return session.CodePage();
    case KO_ATTR_COMPARE_OPTION:
      return session.CompareOption();
    case KO_ATTR_STORE_TEXT_CODE_PAGE:
      return session.GetPostOfficeHandle().text_settings().session_code_page;
    case KO_ATTR_FORCE_CODE_PAGE:
      return session.preferences().force_code_page;
    case KO_ATTR_TEXT_LIBRARY:
      return 1;
    case KO_ATTR_POST_OFFICE_ID:
      return session.PostOfficeId();
    case KO_ATTR_CLIENT_PROGRAM:
      return session.client().version.words[0];
    case KO_ATTR_CLIENT_VERSION:
      return session.client().version.number();
    default:
      return std::nullopt;
  }
}

GroupAnswer ReadSessionState(Session& session, AttributeId id) {
  switch (id) {
    case KO_ATTR_SESSION_TOKEN:
      return AttributeValue::Number(session.Token());
    case KO_ATTR_POST_OFFICE_PATH:
      return AttributeValue::Text(session.PostOfficePath());
    case KO_ATTR_TEMP_DIRECTORY:
      return AttributeValue::Text(session.TempDirectory());
    case KO_ATTR_AUTO_RECEIPT:
      return AttributeValue::Number(session.preferences().auto_receipt);
    case KO_ATTR_FAX_ENABLED:
      return AttributeValue::Flag(true);
    case KO_ATTR_AUTOMATIC_UPDATES:
      return AttributeValue::Flag(session.own_post_office().automatic_updates());
    case KO_ATTR_UPDATES_QUEUED:
      return AttributeValue::Flag(session.services().HasQueuedUpdates());
    case KO_ATTR_SENDER_PROGRAM:
      return AttributeValue::Binary(
          std::bit_cast<std::array<uint8_t, sizeof(KoSenderBlock)>>(session.client().sender));
    default:
      return std::nullopt;
  }
}

ApiResult<List*> DirectoryAt(Session& session, RecordId entry) {
  if (entry == 0) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_RETURN_IF_ERROR(directory->GoTo(entry));
  return directory;
}

ApiResult<uint32_t> ReadUserStatus(Session& session) {
  KO_ASSIGN_OR_RETURN(List* const directory, DirectoryAt(session, session.UserEntryId()));
  return directory->GetNumber(KO_ATTR_ENTRY_STATUS);
}

ApiResult<AttributeValue> EntryNameValue(const Session& session, RecordId entry) {
  return TextValue(ReadEntryName(session, entry, NameOrder::kLastFirst));
}

GroupAnswer ReadUserAttribute(Session& session, AttributeId id) {
  const LoginState& login = session.login();
  switch (id) {
    case KO_ATTR_NAME:
      return AttributeValue::Text(login.user_name);
    case KO_ATTR_USER_ID:
      return AttributeValue::Number(login.user);
    case KO_ATTR_MAILBOX:
      return AttributeValue::Number(login.mailbox.value());
    case KO_ATTR_RIGHTS:
      return AttributeValue::Number(login.rights);
    case KO_ATTR_USER_STATUS:
      return NumberValue(ReadUserStatus(session));
    case KO_ATTR_USER_POST_OFFICE:
      if (login.user_post_office == 0 || login.user_post_office == session.PostOfficeId()) {
        return AttributeValue::Text(session.PostOfficeName());
      }
      return EntryNameValue(session, login.user_post_office);
    case KO_ATTR_LOGIN_NAME:
      return EntryNameValue(session, login.login_name_entry);
    case KO_ATTR_LOGIN_NAME_ID:
      return AttributeValue::Number(login.login_name_entry);
    case KO_ATTR_DELEGATE_NAME:
      return EntryNameValue(session, login.delegate);
    default:
      return std::nullopt;
  }
}

ApiResult<AttributeValue> BlockValue(const ApiResult<Bytes>& block) {
  KO_RETURN_IF_ERROR(block);
  return AttributeValue::Binary(*block);
}

ApiResult<uint32_t> PostOfficePasswordBlockSize(const Session& session) {
  KO_ASSIGN_OR_RETURN(const Bytes block, ReadPostOfficePasswordBlock(session));
  return static_cast<uint32_t>(block.size());
}

GroupAnswer ReadPasswordAttribute(Session& session, AttributeId id) {
  switch (id) {
    case KO_ATTR_PASSWORD_BLOCK:
      return BlockValue(ReadUserPasswordBlock(session));
    case KO_ATTR_PASSWORD_BLOCK_SIZE:
      return NumberValue(UserPasswordBlockSize(session));
    case KO_ATTR_POST_OFFICE_PASSWORD_BLOCK:
      return BlockValue(ReadPostOfficePasswordBlock(session));
    case KO_ATTR_POST_OFFICE_PASSWORD_BLOCK_SIZE:
      return NumberValue(PostOfficePasswordBlockSize(session));
    default:
      return std::nullopt;
  }
}

ApiResult<std::string> ReadLanguage(const Session& session) {
  KO_ASSIGN_OR_RETURN(
      const uint32_t packed,
      ReadStoredNumber(session.GetPostOfficeHandle(), {kDirectoryFile, session.PostOfficeId()},
                       FieldTag::kLanguage));
  std::array<uint8_t, 2> letters{};
  StoreU16(letters, 0, static_cast<uint16_t>(packed));
  return std::string(UpToNul(AsText(letters)));
}

ApiResult<AttributeValue> ReadAdministratorName(const Session& session) {
  KO_ASSIGN_OR_RETURN(const RecordId entry,
                      ReadStoredNumber(session.GetPostOfficeHandle(), kPostOfficeRecord,
                                       FieldTag::kAdministratorUser));
  if (entry == 0) return ApiError::kFailed;
  return EntryNameValue(session, entry);
}

GroupAnswer ReadPostOfficeAttribute(Session& session, AttributeId id) {
  switch (id) {
    case KO_ATTR_POST_OFFICE_NAME:
      return AttributeValue::Text(session.PostOfficeName());
    case KO_ATTR_LANGUAGE:
      return TextValue(ReadLanguage(session));
    case KO_ATTR_ADMINISTRATOR_NAME:
      return ReadAdministratorName(session);
    case KO_ATTR_POST_OFFICE_UNIQUE_ID:
      return NumberValue(session.PostOfficeUniqueId());
    case KO_ATTR_LIFETIME:
      return AttributeValue::Binary({});
    default:
      break;
  }
  if (const PostOfficeSetting* setting = FindPostOfficeSetting(id)) {
    return ReadPostOfficeSetting(session, *setting);
  }
  if (const auto fact = ReadPostOfficeFact(session.GetPostOfficeHandle(), id)) {
    return NumberValue(*fact);
  }
  return std::nullopt;
}

ApiError SetPostOfficeName(Session& session, std::string_view name) {
  if (!session.IsFullAdministrator()) return ApiError::kNotPermitted;
  if (name.empty()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(List* const directory, DirectoryAt(session, session.PostOfficeId()));
  return directory->SetAttribute(KO_ATTR_NAME, name);
}

ApiError SetAdministratorUser(Session& session, RecordId entry) {
  if (!session.IsFullAdministrator()) return ApiError::kNotPermitted;
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(StoreChange change, StoreChange::Begin(store, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_ASSIGN_OR_RETURN(const ItemId found,
                      directory->Match(KO_ATTR_RECORD_ID, entry, KO_MATCH_EXACT));
  if (found == kNoItem) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(
      StoreFields(store, kPostOfficeRecord, {{FieldTag::kAdministratorUser, entry}}));
  return MapStatusToApiError(change.Commit());
}

}  // namespace

ApiResult<AttributeValue> Session::GetAttribute(AttributeId id) {
  if (const auto number = NumberKnownWithoutLogin(*this, id)) {
    return AttributeValue::Number(*number);
  }
  if (!IsLoggedIn()) return ApiError::kFailed;
  for (const auto read_group :
       {ReadSessionState, ReadUserAttribute, ReadPasswordAttribute, ReadPostOfficeAttribute}) {
    if (GroupAnswer answer = read_group(*this, id)) return *std::move(answer);
  }
  return Handle::GetAttribute(id);
}

ValueType Session::ValueTypeOf(AttributeId id) const {
  if (id == KO_ATTR_POST_OFFICE_NAME || id == KO_ATTR_LOGIN_NAME) return ValueType::kText;
  return Handle::ValueTypeOf(id);
}

ApiError Session::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (!IsLoggedIn()) return ApiError::kNotLoggedIn;
  if (const PostOfficeSetting* setting = FindPostOfficeSetting(id)) {
    return WritePostOfficeSetting(*this, *setting, value);
  }
  switch (id) {
    case KO_ATTR_PASSWORD:
      return ChangeUserPassword(*this, value.Text());
    case KO_ATTR_CALL_PASSWORD:
      return ChangeCallPassword(*this, value.Text());
    case KO_ATTR_POST_OFFICE_NAME:
      return SetPostOfficeName(*this, value.Text());
    case KO_ATTR_ADMINISTRATOR_ID:
      return SetAdministratorUser(*this, value.Number());
    case KO_ATTR_STORE_TEXT_CODE_PAGE:
      GetPostOfficeHandle().text_settings().session_code_page = value.Number16();
      // Any code page is taken. In one that is unknown, the remembered names stay as they are.
      IgnoreFailure(ReloadNames());
      break;
    case KO_ATTR_AUTO_RECEIPT:
      preferences_.auto_receipt = value.Number16();
      break;
    case KO_ATTR_FORCE_CODE_PAGE:
      preferences_.force_code_page = value.Number16();
      break;
    case KO_ATTR_HIDE_FORMAT_32:
      preferences_.hide_format32_items = value.Number16() != 0;
      break;
    case KO_ATTR_FOLDER_NAME_CHECK:
      preferences_.folder_name_check_off = value.Number16() == 0;
      break;
    default:
      return ApiError::kFailed;
  }
  return ApiError::kOk;
}

}  // namespace ko
