#include "postoffice/creation/first_records.h"

#include <array>
#include <string>

#include "platform/ascii.h"
#include "postoffice/entry_kinds.h"
#include "postoffice/post_office.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/io/store_file.h"
#include "store/pages/key_page.h"
#include "store/post_office_handle.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"
#include "store/unique_id.h"

namespace ko {
namespace {

constexpr uint16_t kLocaleCachePages = 8;
constexpr uint32_t kOwnEntrySlots = 20;
constexpr uint32_t kFirstPostOfficeFlags = 0xC;
constexpr uint32_t kFirstPasswordFlags = 0x2;

std::string LanguageOf(const PostOfficeSetup& setup) { return setup.language.value_or(""); }

uint32_t PackedLanguage(const PostOfficeSetup& setup) {
  std::array<uint8_t, sizeof(uint32_t)> letters{};
  CopyBytes(AsBytes(LanguageOf(setup)), letters);
  return LoadU32(letters);
}

// In Chinese and Korean, names are sorted by their alternate spelling.
Status ChooseWideNameField(PostOfficeHandle& store, StoreFileId file,
                           const PostOfficeSetup& setup) {
  const std::string language = AsciiUpper(LanguageOf(setup));
  if (language != "CH" && language != "ZH" && language != "KO") return Status::kOk;
  return SetFieldsAndCommit(store, {file, kEntriesByWideName},
                            {{FieldTag::kPartTag, FieldTag::kWideAlternateName}});
}

Result<RecordId> CreatePostOfficeEntry(PostOfficeHandle& store, std::string_view name,
                                       const PostOfficeSetup& setup) {
  FieldList fields{{FieldTag::kName, name},
                   {FieldTag::kEntryKind, EntryKind::kPostOffice},
                   {FieldTag::kLanguage, PackedLanguage(setup)}};
  if (setup.setup_value >= 0) {
    fields.push_back({FieldTag::kSetupValue, static_cast<uint32_t>(setup.setup_value)});
  }
  const uint32_t flags = kFirstPostOfficeFlags | (setup.compare_flag ? kCompareSetting : 0);
  fields.insert(fields.end(), {{FieldTag::kMailboxGeneration, 0U},
                               {FieldTag::kCodePage, setup.code_page},
                               {FieldTag::kPostOfficeFlags, flags},
                               {FieldTag::kPasswordFlags, kFirstPasswordFlags},
                               {FieldTag::kMinPasswordLength, 0U},
                               {FieldTag::kLockoutLimit, 0U},
                               {FieldTag::kLocation, 0U}});
  KO_ASSIGN_OR_RETURN(auto entry, CreateRecord(store, kDirectoryFile, RecordType::kDirectoryEntry,
                                               fields, {.slots = kOwnEntrySlots}));
  KO_RETURN_IF_ERROR(entry.Commit());
  return entry.id();
}

Result<RecordId> FillDirectory(PostOfficeHandle& store, std::string_view name,
                               const PostOfficeSetup& setup, uint32_t unique_id) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kDirectoryFile));
  KO_ASSIGN_OR_RETURN(const RecordId entry, CreatePostOfficeEntry(store, name, setup));
  KO_RETURN_IF_ERROR(SetFieldsAndCommit(store, kPostOfficeRecord,
                                        {{FieldTag::kOwnEntry, entry},
                                         {FieldTag::kActiveUserCount, 0U},
                                         {FieldTag::kUniqueId, unique_id}}));
  KO_RETURN_IF_ERROR(ChooseWideNameField(store, kDirectoryFile, setup));
  KO_RETURN_IF_ERROR(change.Commit());
  return entry;
}

Status FillDictionary(PostOfficeHandle& store, uint32_t unique_id) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::Open(store, kDictionaryFile));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kDictionaryFile));
  const Db6Time now = CurrentDateAndTime();
  KO_RETURN_IF_ERROR(SetFieldsAndCommit(
      store, {kDictionaryFile, kHeaderRecord},
      {{FieldTag::kFileCreationDate, now.date}, {FieldTag::kFileCreationTime, now.time}}));
  KO_RETURN_IF_ERROR(SetFieldsAndCommit(store, {kDictionaryFile, kFileRecord},
                                        {{FieldTag::kUniqueId, unique_id}}));
  return change.Commit();
}

Status FillMessageIndex(PostOfficeHandle& store, uint32_t unique_id) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  KO_RETURN_IF_ERROR(SetFieldsAndCommit(
      store, {kMessageIndexFile, kFileRecord},
      {{FieldTag::kUniqueId, unique_id}, {FieldTag::kSecondUniqueId, unique_id}}));
  return change.Commit();
}

Status FillMailboxTemplate(PostOfficeHandle& store, const PostOfficeSetup& setup) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::Open(store, kMailboxTemplateFile));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMailboxTemplateFile));
  KO_RETURN_IF_ERROR(ChooseWideNameField(store, kMailboxTemplateFile, setup));
  for (size_t i = 0; i < kNamedFolders.size(); ++i) {
    if (const std::optional<std::string>& name = setup.folder_names.at(i)) {
      KO_RETURN_IF_ERROR(SetRecordText(store, {kMailboxTemplateFile, kNamedFolders.at(i)},
                                       FieldTag::kFolderName, *name));
    }
  }
  return change.Commit();
}

}  // namespace

Status WriteLocale(std::string_view directory, const PostOfficeSetup& setup) {
  PostOfficeOpenBlock bare;
  bare.directory = directory;
  bare.cache_pages = kLocaleCachePages;
  KO_ASSIGN_OR_RETURN(const auto store, CreatePostOfficeHandle(bare));
  KO_ASSIGN_OR_RETURN(StoreFile* const opened, AttachStoreFile(*store, {kDictionaryFile}));
  AttachedFile dictionary(*opened);
  KO_ASSIGN_OR_RETURN(KeyPagePreamble preamble, GetKeyPagePreamble(*dictionary));
  preamble.locale = {setup.code_page, LanguageOf(setup)};
  if (setup.compare_flag) preamble.flags |= KeyPagePreamble::kCompareFlag;
  KO_RETURN_IF_ERROR(SetKeyPagePreamble(*dictionary, preamble));
  return dictionary.Detach();
}

Result<RecordId> WriteFirstRecords(PostOffice& post_office, std::string_view name,
                                   const PostOfficeSetup& setup) {
  PostOfficeHandle& store = post_office.store();
  const uint32_t unique_id = MakeUniqueIdFromName(name);
  KO_ASSIGN_OR_RETURN(const RecordId entry, FillDirectory(store, name, setup, unique_id));
  KO_RETURN_IF_ERROR(FillDictionary(store, unique_id));
  KO_RETURN_IF_ERROR(FillMessageIndex(store, unique_id));
  KO_RETURN_IF_ERROR(FillMailboxTemplate(store, setup));
  return entry;
}

}  // namespace ko
