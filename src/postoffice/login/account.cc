#include "postoffice/login/account.h"

#include <set>

#include "postoffice/login/passwords.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

Result<RecordCursor> FollowAliases(PostOfficeHandle& store, RecordId id) {
  for (std::set<RecordId> seen; seen.insert(id).second;) {
    KO_ASSIGN_OR_RETURN(const auto entry, OpenRecord(store, {kDirectoryFile, id}));
    if (entry.is_deleted()) break;
    KO_ASSIGN_OR_RETURN(id, entry.NumberOr(FieldTag::kAddressLink, 0));
    if (id == 0) return entry;
  }
  return Status::kRecordUnusable;
}

Result<PasswordRules> ReadPasswordRules(const RecordCursor& own_entry, EntryKind kind) {
  PasswordRules rules;
  KO_ASSIGN_OR_RETURN(rules.min_length, own_entry.NumberOr(FieldTag::kMinPasswordLength, 0));
  if (kind != EntryKind::kUser) return rules;
  KO_ASSIGN_OR_RETURN(rules.lifetime_days, own_entry.NumberOr(FieldTag::kPasswordLifetime, 0));
  KO_ASSIGN_OR_RETURN(rules.lockout_limit, own_entry.NumberOr(FieldTag::kLockoutLimit, 0));
  return rules;
}

Result<FileSpec> ReadMailboxSpec(const RecordCursor& entry) {
  KO_ASSIGN_OR_RETURN(const uint32_t mailbox, entry.NumberOr(FieldTag::kMailbox, 0));
  if (mailbox == 0) return FileSpec{};
  KO_ASSIGN_OR_RETURN(const uint32_t generation, entry.Number(FieldTag::kMailboxGeneration));
  return FileSpec{StoreFileId(mailbox), GenerationOnRecord(generation)};
}

}  // namespace

Status PasswordRules::Judge(size_t length, uint32_t date_set) const {
  if (date_set == kPasswordMustChangeDate) return Status::kPasswordMustChange;
  if (const int32_t day_set = DayNumber(date_set); lifetime_days != 0 && day_set != 0) {
    // Unsigned, so that a date in the future counts as expired.
    const auto age = static_cast<uint32_t>(DayNumber(CurrentDate()) - day_set);
    if (age >= lifetime_days) return Status::kPasswordExpired;
  }
  return length < min_length ? Status::kPasswordTooShort : Status::kOk;
}

Result<Account> ReadAccount(PostOffice& post_office, RecordId entry) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const auto office, OpenRecord(store, kPostOfficeRecord));
  KO_ASSIGN_OR_RETURN(const RecordId own_id, office.Number(FieldTag::kOwnEntry));
  KO_ASSIGN_OR_RETURN(const RecordId privileged_id, office.Number(FieldTag::kAdministratorUser));
  KO_ASSIGN_OR_RETURN(const auto own_entry, OpenRecord(store, {kDirectoryFile, own_id}));

  KO_ASSIGN_OR_RETURN(const auto record, FollowAliases(store, entry));
  KO_ASSIGN_OR_RETURN(const uint32_t stored_kind, record.Number(FieldTag::kEntryKind));
  const EntryKind kind{stored_kind};
  if (kind != EntryKind::kUser && kind != EntryKind::kPostOffice) return Status::kRecordUnusable;

  KO_ASSIGN_OR_RETURN(const FileSpec mailbox, ReadMailboxSpec(record));
  KO_ASSIGN_OR_RETURN(const PasswordRules rules, ReadPasswordRules(own_entry, kind));
  return Account{.entry = record.id(),
                 .mailbox = mailbox,
                 .flags = {.post_office = kind == EntryKind::kPostOffice,
                           .own_entry = record.id() == own_id,
                           .administrator_user = record.id() == privileged_id,
                           .through_alias = record.id() != entry,
                           .uncounted = (record.flags() & kUncountedUserFlag) != 0},
                 .rules = rules};
}

}  // namespace ko
