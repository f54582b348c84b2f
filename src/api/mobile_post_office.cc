#include "api/mobile_post_office.h"

#include "api/caller_arguments.h"
#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "directory/directory_list.h"
#include "directory/directory_operations.h"
#include "directory/entries/private_copies.h"
#include "directory/lists/entry_text_list.h"
#include "ko/directory_calls.h"
#include "postoffice/settings.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

struct MobileChoices {
  const char* user_name = nullptr;
  const char* user_password = nullptr;  // null for none, like the next
  const char* text_line = nullptr;
};

ApiError AddLineToOwnEntry(DirectoryList& directory, std::string_view line) {
  KO_RETURN_IF_ERROR(directory.GoTo(directory.GetSession().PostOfficeId()));
  KO_ASSIGN_OR_RETURN(const auto lines, EntryTextList::Open(directory));
  return lines->Create({.name = line});
}

ApiError CopyOwnEntryToUser(Session& session, RecordId user, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(const auto open_mailbox,
                      StoreFileReference::Open(session.GetPostOfficeHandle(), mailbox));
  return CopyDirectoryEntry(session, mailbox, session.PostOfficeId(), user).status();
}

// The second change is what makes every later session a mobile one.
ApiError HandOverToUser(Session& session, RecordId user, StoreFileId mailbox) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_RETURN_IF_ERROR(
      StoreFields(store, kPostOfficeRecord,
                  {{FieldTag::kAdministratorUser, user}, {FieldTag::kMobileOwner, user}}));
  return StoreFields(store, kMessageIndexRecord, {{FieldTag::kMobileMailbox, mailbox}});
}

ApiError FurnishMobilePostOffice(Session& session, const MobileChoices& choices) {
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  if (choices.text_line != nullptr) {
    KO_RETURN_IF_ERROR(AddLineToOwnEntry(*directory, choices.text_line));
  }
  KO_RETURN_IF_ERROR(CreateByLetter(*directory, {.name = choices.user_name,
                                                 .letter = KO_LETTER_USER,
                                                 .location = session.PostOfficeName(),
                                                 .password = OptionalText(choices.user_password)}));
  const RecordId user = directory->Current();
  KO_ASSIGN_OR_RETURN(const uint32_t mailbox, directory->GetNumber(KO_ATTR_MAILBOX));
  if (mailbox == 0) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(CopyOwnEntryToUser(session, user, StoreFileId(mailbox)));
  return HandOverToUser(session, user, StoreFileId(mailbox));
}

}  // namespace

ApiError CreateMobilePostOffice(CreationRequest& request) {
  MobileChoices choices;
  KO_ASSIGN_OR_RETURN(choices.user_name, request.RequiredText(KO_OPT_USER_NAME));
  KO_ASSIGN_OR_RETURN(choices.user_password, request.TextOrNull(KO_OPT_USER_PASSWORD));
  KO_ASSIGN_OR_RETURN(choices.text_line, request.TextOrNull(KO_OPT_ENTRY_TEXT_LINE));
  return request.Create(
      [&](Session& session) { return FurnishMobilePostOffice(session, choices); });
}

}  // namespace ko
