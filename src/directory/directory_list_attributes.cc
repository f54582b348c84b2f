// What a `DirectoryList` answers for its current entry, and who may set what.
#include <algorithm>
#include <array>

#include "core/session/session.h"
#include "directory/boards/bulletin_board_list.h"
#include "directory/directory_list.h"
#include "directory/directory_operations.h"
#include "directory/entry_attributes.h"
#include "directory/entry_editing.h"
#include "directory/entry_status.h"
#include "directory/private/relocation.h"
#include "directory/readdressing.h"

namespace ko {
namespace {

// Of a public board, these are a list of boards' to answer and to set.
constexpr std::array kAttributesOfBoards = {
    KO_ATTR_NAME,           KO_ATTR_NAME_SIZE,    KO_ATTR_ENTRY_STATUS,
    KO_ATTR_MESSAGE_COUNT,  KO_ATTR_UNREAD_COUNT, KO_ATTR_BOARD_MARK,
    KO_ATTR_BOARD_PROPERTY, KO_ATTR_MEMBER_COUNT, KO_ATTR_PERMITTED_CHANGES};

// The current entry as a list of boards, if that is to deal with the attribute; else null.
std::unique_ptr<BulletinBoardList> BoardFor(const DirectoryList& directory, AttributeId id) {
  const auto& ids = kAttributesOfBoards;
  if (!directory.is_public() || std::find(ids.begin(), ids.end(), id) == ids.end()) return nullptr;
  const ApiResult<DirectoryRecord> entry = directory.OpenCurrentEntry();
  if (!entry.ok() || entry->kind != EntryKind::kBoard) return nullptr;
  return BulletinBoardList::OpenOnBoard(directory.GetSession(), entry->id());
}

// The text is asked of the list, so that a size agrees with what a derived class answers.
struct TextMeasure {
  AttributeId id;
  AttributeId text;
  uint32_t terminator;
  uint32_t if_empty;
};
constexpr TextMeasure kTextMeasures[] = {
    {KO_ATTR_NAME_SIZE, KO_ATTR_NAME, 1, 1},
    {KO_ATTR_ADDRESS_SIZE, KO_ATTR_ADDRESS, 1, 0},
    {KO_ATTR_FULL_ADDRESS_SIZE, KO_ATTR_FULL_ADDRESS, 1, 0},
    {KO_ATTR_ROUTING_TEXT_LENGTH, KO_ATTR_ROUTING_TEXT, 0, 0},
};

ApiResult<uint32_t> Measure(List& list, const TextMeasure& measure) {
  KO_ASSIGN_OR_RETURN(const std::string text, list.GetText(measure.text));
  return text.empty() ? measure.if_empty : static_cast<uint32_t>(text.size()) + measure.terminator;
}

// Who may set an attribute of a public entry.
enum class EditRule : uint8_t { kName, kAddress, kAdministrator, kNobody, kOwnTest };

bool MeetsEditRule(const Session& session, const DirectoryRecord& entry, EditRule rule) {
  switch (rule) {
    case EditRule::kName:
      if (entry.id() == session.PostOfficeId()) return session.IsFullAdministrator();
      [[fallthrough]];
    case EditRule::kAddress:
      return MayKeep(session, entry.kind);
    case EditRule::kAdministrator:
      return session.IsAdministrator();
    case EditRule::kOwnTest:
      return true;
    case EditRule::kNobody:
      break;
  }
  return false;
}

ApiError CheckEditRule(const Session& session, const DirectoryRecord& entry, EditRule rule) {
  if (rule == EditRule::kAddress && HasListMark(entry.kind)) return ApiError::kFailed;
  return MeetsEditRule(session, entry, rule) ? ApiError::kOk : ApiError::kNotPermitted;
}

struct EntryEdit {
  DirectoryList& directory;
  const DirectoryRecord& entry;
  AttributeId id;
  const AttributeInput& value;
};

ApiError EditRecord(const EntryEdit& edit) {
  return ChangeDirectory(edit.directory.GetSession(), edit.directory.RecordClass(),
                         [&](DirectoryChange& change) {
                           return EditEntry(change, edit.entry.id(), edit.id, edit.value);
                         });
}

ApiError EditAddress(const EntryEdit& edit) {
  return ChangeAddress(edit.directory, edit.value.Text(), OldMailbox::kKeep);
}

// The user of a mobile post office takes it along, and needs no right for that.
ApiError MoveMobileUser(Session& session, std::string_view post_office) {
  KO_RETURN_IF_ERROR(RenamePostOffice(session, post_office));
  return ChangeDirectory(session, kDirectoryFile, [&](DirectoryChange& change) {
    return ReaddressEntry(change, session.UserEntryId(), post_office, OldMailbox::kKeep);
  });
}

ApiError EditPassword(const EntryEdit& edit) {
  return SetEntryPassword(edit.directory.GetSession(), edit.entry, edit.value.Text());
}

ApiError EditLockout(const EntryEdit& edit) {
  Session& session = edit.directory.GetSession();
  if (edit.value.Number() == 0) return ClearLockout(session, edit.entry);
  return session.HasRight(KO_RIGHT_PASSWORDS) ? ApiError::kUnsupported : ApiError::kNotPermitted;
}

template <ApiError kAnswer>
ApiError EditNothing(const EntryEdit& /*edit*/) {
  return kAnswer;
}

struct SettableEntryAttribute {
  AttributeId id;
  EditRule rule;
  ApiError (*set)(const EntryEdit& edit);
};

constexpr SettableEntryAttribute kSettableEntryAttributes[] = {
    {KO_ATTR_NAME, EditRule::kName, EditRecord},
    {KO_ATTR_COMMENTS, EditRule::kName, EditRecord},
    {KO_ATTR_UNICODE_NAME, EditRule::kName, EditRecord},
    {KO_ATTR_UNICODE_ALTERNATE_NAME, EditRule::kName, EditRecord},
    {KO_ATTR_UNICODE_COMMENTS, EditRule::kName, EditRecord},

    {KO_ATTR_ADDRESS, EditRule::kAddress, EditAddress},
    {KO_ATTR_FULL_ADDRESS, EditRule::kAddress, EditAddress},
    {KO_ATTR_LOCATION_NAME, EditRule::kAddress, EditAddress},
    {KO_ATTR_ADDRESS_TEXT, EditRule::kAddress, EditRecord},
    {KO_ATTR_UNCOUNTED, EditRule::kAddress, EditRecord},
    {KO_ATTR_ADDRESS_TYPE, EditRule::kNobody, EditRecord},

    {KO_ATTR_PASSWORD, EditRule::kOwnTest, EditPassword},
    {KO_ATTR_LOCKED_OUT, EditRule::kOwnTest, EditLockout},

    {KO_ATTR_ENTRY_UNUSED_1, EditRule::kAdministrator, EditNothing<ApiError::kOk>},
    {KO_ATTR_ENTRY_UNUSED_2, EditRule::kAdministrator, EditNothing<ApiError::kOk>},
    {KO_ATTR_ENTRY_STATUS, EditRule::kAdministrator, EditNothing<ApiError::kUnsupported>},
    {KO_ATTR_KIND_LETTER, EditRule::kAdministrator, EditNothing<ApiError::kUnsupported>},
};

}  // namespace

// An entry whose mailbox cannot be read counts as never logged in.
const LastLogin& DirectoryList::LastLoginOf(const DirectoryRecord& current) {
  if (!IsCurrentCached()) {
    last_login_ = ReadLastLogin(GetSession(), current).value_or({});
    MarkCurrentCached();
  }
  return last_login_;
}

ApiResult<AttributeValue> DirectoryList::GetAttribute(AttributeId id) {
  if (const auto board = BoardFor(*this, id)) return board->GetAttribute(id);
  if (const auto* measure = FindAttribute(kTextMeasures, id)) {
    return NumberValue(Measure(*this, *measure));
  }
  const bool of_login = id == KO_ATTR_ENTRY_LOGIN_DATE || id == KO_ATTR_ENTRY_LOGIN_TIME;
  if (!of_login && !IsEntryAttribute(id)) return RecordList::GetAttribute(id);

  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, ReadCurrentEntry());
  if (!of_login) return ReadEntryAttribute(GetSession(), entry, id);
  const LastLogin& login = LastLoginOf(entry);
  return AttributeValue::Number(id == KO_ATTR_ENTRY_LOGIN_DATE ? login.date : login.time);
}

ApiResult<AttributeValue> DirectoryList::QueryAttribute(AttributeId id,
                                                        const AttributeInput& argument) {
  if (id != KO_ATTR_SELECTED_ENTRY_STATUS) return RecordList::QueryAttribute(id, argument);
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, ReadCurrentEntry());
  return NumberValue(StatusFlags(GetSession(), entry, argument.Number()));
}

ApiResult<bool> DirectoryList::MaySet(AttributeId /*id*/) { return GetSession().IsAdministrator(); }

ApiError DirectoryList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (id != KO_ATTR_ENTRY_STATUS) {
    if (const auto board = BoardFor(*this, id)) return board->SetAttribute(id, value);
  }
  const auto* attribute = FindAttribute(kSettableEntryAttributes, id);
  if (attribute == nullptr) return RecordList::SetAttribute(id, value);
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, OpenCurrentEntry());
  Session& session = GetSession();
  if (is_public()) {
    const bool is_mobile_user = session.IsMobileSession() && entry.id() == session.UserEntryId();
    if (is_mobile_user && attribute->set == EditAddress) {
      return MoveMobileUser(session, value.Text());
    }
    KO_RETURN_IF_ERROR(CheckEditRule(session, entry, attribute->rule));
  }
  return attribute->set({*this, entry, id, value});
}

}  // namespace ko
