#include "messages/sending/sender_check.h"

#include <string>

#include "core/session/entry_names.h"
#include "core/session/session.h"
#include "core/values/name_text.h"
#include "messages/header/header_text.h"
#include "messages/message.h"

namespace ko {
namespace {

// The user may have been renamed since, but he must be the same user.
bool IsFirstSender(Message& message, const TaggedField& field) {
  const SendSettings& settings = message.send_settings();
  return settings.first_sender_entry != 0 &&
         settings.first_sender_entry == message.GetSession().UserEntryId() &&
         field.data == settings.first_sender;
}

ApiResult<bool> IsSessionsOwnName(const Session& session, const HeaderText& texts,
                                  const TaggedField& field) {
  const LoginState& login = session.login();
  const std::string shown = FormatDisplayName(field.Text());
  for (const RecordId entry : {login.user, login.login_name_entry, login.delegate}) {
    if (entry == 0) continue;
    KO_ASSIGN_OR_RETURN(const std::string name,
                        ReadEntryName(session, entry, NameOrder::kFirstLast));
    KO_ASSIGN_OR_RETURN(const std::string own, texts.Import(FormatDisplayName(name)));
    KO_ASSIGN_OR_RETURN(const bool equal, texts.Equal(shown, own));
    if (equal) return true;
  }
  return false;
}

// A local name may say where it is, but only here: a reply goes to the location that it names.
ApiResult<bool> IsAtOwnPostOffice(const Session& session, const HeaderText& texts,
                                  const RecordBuffer& record, const TaggedField& field) {
  KO_ASSIGN_OR_RETURN(const std::string own, texts.Import(session.PostOfficeName()));
  for (const TaggedField& location : record.RunAfter(field.id, FieldType::kLocation)) {
    KO_ASSIGN_OR_RETURN(const bool here, texts.Equal(location.Text(), own));
    if (!here) return false;
  }
  return true;
}

}  // namespace

ApiError CheckSender(Message& message) {
  const Session& session = message.GetSession();
  if (session.IsAdministrator() || session.login().is_post_office || session.IsMobileSession()) {
    return ApiError::kOk;
  }
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header->Record());
  const HeaderText texts(session, *record);
  for (const TaggedField& field : record->fields()) {
    const bool names_sender = field.type == FieldType::kSender || field.type == FieldType::kAuthor;
    if (!names_sender) continue;
    KO_ASSIGN_OR_RETURN(const bool here, IsAtOwnPostOffice(session, texts, *record, field));
    if (!here) return ApiError::kNotPermitted;
    if (IsFirstSender(message, field)) continue;
    KO_ASSIGN_OR_RETURN(const bool own, IsSessionsOwnName(session, texts, field));
    if (!own) return ApiError::kNotPermitted;
  }
  return ApiError::kOk;
}

}  // namespace ko
