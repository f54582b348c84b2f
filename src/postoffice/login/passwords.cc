#include "postoffice/login/passwords.h"

#include <optional>
#include <vector>

#include "postoffice/login/call_password.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/io/store_file.h"
#include "store/pages/built_in_key.h"
#include "store/pages/key_page.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/mailbox_password.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

constexpr size_t kEarlierPasswordsKept = 2;

// Puts the password's protection on a key, or takes it off. No password changes nothing.
Result<KeyBlock> ToggleProtection(const PostOfficeHandle& store, KeyBlock key,
                                  const Password& password) {
  KO_ASSIGN_OR_RETURN(const Bytes scrambled, ScrambleName(store, password.text, password.form));
  return TogglePasswordProtection(key, scrambled);
}

Result<KeyBlock> UnprotectKey(PostOffice& post_office, const StoreFile& mailbox,
                              const KeyPage& page, const Password& old_password) {
  const PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const KeyBlock key, ToggleProtection(store, page.key_block(), old_password));
  if (MakeCipherState(key).base() == mailbox.cipher().base()) return key;

  // A change that broke off between its two writes left the record with another password than the
  // key page, and callers take the old password from the record.
  KO_ASSIGN_OR_RETURN(const Password stored, ReadStoredPassword(post_office, mailbox.id()));
  KO_ASSIGN_OR_RETURN(const std::string given,
                      NormalizeKeyText(store, old_password.text, old_password.form));
  if (given != stored.text) return Status::kWrongPassword;
  return page.administrative_key();
}

Result<KeyPage> KeyPageForPassword(PostOffice& post_office, StoreFile& mailbox,
                                   const Password& new_password, const Password& old_password) {
  KO_ASSIGN_OR_RETURN(KeyPage page, ReadKeyPage(mailbox));
  KeyBlock key = page.administrative_key();
  if (!new_password.empty() || post_office.client_version().platform() != kPasswordResetPlatform) {
    KO_ASSIGN_OR_RETURN(key, UnprotectKey(post_office, mailbox, page, old_password));
  }
  KO_ASSIGN_OR_RETURN(key, ToggleProtection(post_office.store(), key, new_password));
  page.set_key_block(key);

  KeyPagePreamble preamble = page.preamble();
  preamble.flags &= ~(KeyPagePreamble::kLockedOut | KeyPagePreamble::kPasswordProtected);
  if (!new_password.empty()) preamble.flags |= KeyPagePreamble::kPasswordProtected;
  page.set_preamble(preamble);
  return page;
}

// Blocks are never overwritten, so the history only has to remember where they are.
Status KeepCurrentPassword(RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const std::optional<FieldEntry> current,
                      IfPresent(record.Entry(FieldTag::kPassword)));
  KO_ASSIGN_OR_RETURN(const auto earlier, record.Entries(FieldTag::kEarlierPassword));
  uint32_t block = current ? current->value : 0;
  for (size_t i = 0; i < kEarlierPasswordsKept && block != 0; ++i) {
    const FieldEntry displaced = i < earlier.size() ? earlier[i] : FieldEntry{};
    KO_RETURN_IF_ERROR(record.WriteEntry({FieldTag::kEarlierPassword, displaced.index, block}));
    block = displaced.value;
  }
  return Status::kOk;
}

Status WritePassword(PostOffice& post_office, StoreFileId mailbox, const Password& new_password,
                     const Password& old_password, const PasswordBlock& block) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, mailbox));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(store, mailbox));
  KO_ASSIGN_OR_RETURN(const KeyPage page,
                      KeyPageForPassword(post_office, *file, new_password, old_password));

  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(store, {mailbox, kFileRecord}));
  if (!new_password.empty() && !old_password.empty()) {
    KO_RETURN_IF_ERROR(KeepCurrentPassword(record));
  }
  KO_RETURN_IF_ERROR(
      record.Set(FieldTag::kPassword, new_password.empty() ? ByteView() : ByteView(block)));
  KO_RETURN_IF_ERROR(record.Set(FieldTag::kPasswordDate, CurrentDate()));
  KO_RETURN_IF_ERROR(record.Commit());

  // The key page cannot be abandoned, so it goes last: up to then the old password still opens.
  KO_RETURN_IF_ERROR(change.Flush());
  KO_RETURN_IF_ERROR(WriteKeyPage(*file, page));
  return change.Commit();
}

Result<uint32_t> StoredPasswordSize(PostOfficeHandle& store, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::OpenUpToDate(store, mailbox));
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(store, {mailbox, kFileRecord}));
  return record.DataSize(FieldTag::kPassword);
}

}  // namespace

Status SetPassword(PostOffice& post_office, StoreFileId mailbox, const Password& new_password,
                   const Password& old_password) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office.store()));
  KO_ASSIGN_OR_RETURN(const PasswordBlock block,
                      ScramblePassword(post_office.store(), new_password.text, new_password.form));
  KO_RETURN_IF_ERROR(WritePassword(post_office, mailbox, new_password, old_password, block));
  return new_password.empty() ? Status::kOk : StoreCallPassword(post_office, mailbox, block);
}

Result<Password> ReadStoredPassword(PostOffice& post_office, StoreFileId mailbox) {
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(post_office.store(), {mailbox, kFileRecord}));
  KO_ASSIGN_OR_RETURN(const auto text, IfPresent(ReadPasswordField(record, FieldTag::kPassword)));
  return Password::Stored(text.value_or(""));
}

Status VerifyPassword(PostOffice& post_office, StoreFileId mailbox, std::string_view text) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(GetOwnEntry(post_office));
  if (!GetPostOfficeSetting(post_office, FieldTag::kMinPasswordLength).ok()) {
    return Status::kNoPasswordRules;
  }
  if (UpToNul(text).size() >= kPasswordBlockSize) return Status::kWrongPassword;

  const bool is_open = store.open_files().Find(mailbox) != nullptr;
  const Result<uint32_t> size = StoredPasswordSize(store, mailbox);
  if (is_open && size.status() == Status::kFieldAbsent) return Status::kPasswordMissing;
  if (!size.ok()) return Status::kRecordUnusable;
  if (*size == 0) return Status::kNoPasswordSet;
  if (!is_open || *size > kPasswordBlockSize) return Status::kRecordUnusable;

  const Result<Password> stored = ReadStoredPassword(post_office, mailbox);
  if (!stored.ok()) return Status::kRecordUnusable;
  KO_ASSIGN_OR_RETURN(const std::string given, NormalizePassword(post_office, text));
  return given == stored->text ? Status::kOk : Status::kWrongPassword;
}

Result<std::string> NormalizePassword(const PostOffice& post_office, std::string_view text) {
  return NormalizeKeyText(post_office.store(), text);
}

Result<PasswordBlock> MakePasswordBlock(const PostOffice& post_office, std::string_view text) {
  return ScramblePassword(post_office.store(), text);
}

Result<std::string> UnscramblePasswordBlock(PasswordBlock block) {
  ScrambleWithBuiltInKey(block);
  if (AsText(block).find('\0') == std::string_view::npos) return Status::kWrongPassword;
  return std::string(AsText(block));
}

Result<std::string> ReadPasswordBlock(const PasswordBlock& block) {
  KO_ASSIGN_OR_RETURN(const std::string padded, UnscramblePasswordBlock(block));
  return std::string(UpToNul(padded));
}

Result<std::string> ReadPasswordField(const RecordCursor& record, FieldSelector field) {
  KO_ASSIGN_OR_RETURN(const Bytes data, record.Data(field));
  if (data.empty()) return std::string();
  PasswordBlock block{};
  CopyBytes(data, block);
  return ReadPasswordBlock(block);
}

}  // namespace ko
