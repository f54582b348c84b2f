/*
 * Describes the initial content of every file in a post office as plain data, without touching a
 * store. A single table lists all indexes with the files they belong to, and SchemaOf picks out
 * the rows for one file and joins them with that file's fixed records. PostOfficeSchema puts the
 * results in pack order, and the template tool turns them into real files. The version table is
 * separate, constant text.
 */
#include "schema.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "postoffice/entry_kinds.h"
#include "postoffice/folder_flags.h"
#include "postoffice/mailbox_files.h"

namespace ko {
namespace {

using Tag = FieldTag;
using Type = RecordType;

constexpr uint32_t kUnique = kIndexDefinitionFlag | kSystemIndexFlag;
// Adds one flag to the two of kUnique, so both kinds are system index definitions and differ only
// in whether equal keys may occur.
constexpr uint32_t kDuplicates = kUnique | kDuplicateKeysFlag;

// Text parts are short, so that a node holds many keys. A longer value is cut in the key, and
// looked up in its record when that matters.
KeyPartDescription Number(Tag tag) { return KeyPartDescription::Number(tag); }
KeyPartDescription Text(Tag tag) { return KeyPartDescription::Text(tag, 32); }
KeyPartDescription Hash(Tag tag) { return KeyPartDescription::HashedText(tag); }
KeyPartDescription Wide(Tag tag) { return KeyPartDescription::WideText(tag, 41, Tag::kName); }
KeyPartDescription Raw(Tag tag) { return KeyPartDescription::RawBytes(tag, 33); }

// A template, so that enumerations such as EntryKind and LinkKind can both be compared as 32-bit
// numbers. Where(Tag::kLinkKind, kEqual, LinkKind::kSettings), for instance, describes links of
// that one kind.
template <typename Kind>
CriteriaProgram Where(Tag tag, CriteriaToken comparison, Kind kind) {
  return CriteriaProgram().AddFieldTerm(tag, comparison, static_cast<uint32_t>(kind));
}

// One index, written once even when several files have it. The order of `parts` is the order
// within the key.
struct IndexRow {
  RecordId id;
  std::string_view name;
  std::vector<StoreFileId> files;
  Type type;
  uint32_t flags;
  std::vector<KeyPartDescription> parts;
  // Stays empty for rows that give no criteria, which is the case for most of the table.
  CriteriaProgram filter = {};
};

// The order of rows is kept in each file's schema, and so is the order in which the tool creates
// the indexes. Trailing key parts can be what keeps a unique index unique: two free extents of
// length 100 in the same text file, at offsets 0 and 500, differ in kExtentsByLength only by the
// offset.
std::vector<IndexRow> IndexTable() {
  const std::vector dictionary{kDictionaryFile};
  const std::vector directory{kDirectoryFile};
  const std::vector mailbox{kMailboxTemplateFile};
  const std::vector messages{kMessageIndexFile};
  const std::vector directories{kDirectoryFile, kMailboxTemplateFile};  // public and private
  // The message text file is not among these, as it gets no indexes at all.
  const std::vector all{kDictionaryFile, kDirectoryFile, kMailboxTemplateFile, kMessageIndexFile};
  // clang-format off
  return {
      // Its keys are entered one by one, so its record type does not matter.
      {kChangedRecordsIndex, "Changed", all, Type::kHeader, kDuplicates,
          {Number(Tag::kRecordId)}},
      {kFieldDefinitionsIndex, "Fields", dictionary, Type::kFieldDefinition, kUnique,
          {Number(Tag::kPartTag)}},

      {kEntriesByName, "Name", directories, Type::kDirectoryEntry, kDuplicates,
          {Text(Tag::kName)}},
      {kEntriesByKind, "Kind", directories, Type::kDirectoryEntry, kDuplicates,
          {Number(Tag::kEntryKind), Text(Tag::kName)},
          Where(Tag::kEntryKind, CriteriaToken::kNotEqual, EntryKind::kUser)},
      {kEntriesByMailbox, "Mailbox", directory, Type::kDirectoryEntry, kUnique,
          {Number(Tag::kMailbox)}},
      {kEntriesByAddressText, "Address", directories, Type::kDirectoryEntry, kDuplicates,
          {Text(Tag::kAddressText)}},
      {kEntriesByNameHash, "NameHash", directories, Type::kDirectoryEntry, kDuplicates,
          {Hash(Tag::kName)}},
      {kEntriesByPublicEntry, "Original", mailbox, Type::kDirectoryEntry, kDuplicates,
          {Number(Tag::kPublicEntry)}},
      {kEntriesByWideName, "WideName", directories, Type::kDirectoryEntry, kDuplicates,
          {Wide(Tag::kWideName)}},

      {kLinksBySource, "LinkSource", directories, Type::kLink, kDuplicates,
          {Number(Tag::kParent), Number(Tag::kLinkKind), Text(Tag::kTargetName)}},
      {kLinksByTarget, "LinkTarget", directories, Type::kLink, kDuplicates,
          {Number(Tag::kTarget), Number(Tag::kLinkKind), Text(Tag::kSourceName)}},
      {kSettingsLinks, "Settings", directory, Type::kLink, kDuplicates,
          {Number(Tag::kParent)},
          Where(Tag::kLinkKind, CriteriaToken::kEqual, LinkKind::kSettings)},

      {kMessagesByNumber, "Number", messages, Type::kMessage, kUnique,
          {Number(Tag::kMessageNumber)}},
      {kDependentsByMessage, "Dependents", messages, Type::kDependent, kDuplicates,
          {Number(Tag::kUniqueId), Number(Tag::kMessageUniqueId), Number(Tag::kDependentKey)}},
      {kExtentsByOffset, "FreeOffset", messages, Type::kFreeExtent, kUnique,
          {Number(Tag::kTextFile), Number(Tag::kExtentOffset)}},
      {kExtentsByLength, "FreeLength", messages, Type::kFreeExtent, kUnique,
          {Number(Tag::kTextFile), Number(Tag::kExtentLength), Number(Tag::kExtentOffset)}},
      {kContainersByOwner, "Owner", messages, Type::kContainer, kDuplicates,
          {Number(Tag::kContainerOwner), Number(Tag::kContainerFolder), Number(Tag::kPublicEntry)}},
      {kContainersByViewer, "Viewer", messages, Type::kContainer, kDuplicates,
          {Number(Tag::kPublicEntry), Number(Tag::kContainerOwner), Number(Tag::kContainerFolder)}},

      {kMessagesByFolder, "Folder", mailbox, Type::kMessageEntry, kDuplicates,
          {Number(Tag::kParent), Number(Tag::kSequenceNumber)}},
      {kMessagesByUniqueId, "UniqueId", mailbox, Type::kMessageEntry, kDuplicates,
          {Number(Tag::kUniqueId), Number(Tag::kMessageUniqueId), Number(Tag::kMessageNumber)}},
      {kFoldersByParent, "Parent", mailbox, Type::kFolder, kDuplicates,
          {Number(Tag::kParent), Text(Tag::kFolderName)}},
      {kMessagesByConversation, "Thread", mailbox, Type::kMessageEntry, kDuplicates,
          {Raw(Tag::kConversationId)}},
  };
  // clang-format on
}

// Most readers fail on an absent field, so a fixed record has each of its numbers from the start.
FieldList WithZeros(FieldList fields, std::initializer_list<Tag> tags) {
  // Appends after the fields given, without looking for a tag that is already there. A tag must
  // therefore stand either among the valued fields or in the zero list, not in both.
  for (const Tag tag : tags) fields.push_back({tag, 0U});
  return fields;
}
FieldList Zeros(std::initializer_list<Tag> tags) { return WithZeros({}, tags); }

// The generations of the directory and of the message index are kept here, in records of the
// dictionary, and both start at 0. Record ids count per file, which is why kFileRecord can open
// every one of these lists.
std::vector<SchemaRecord> DictionaryRecords() {
  return {
      {kFileRecord, Type::kDictionary, Zeros({Tag::kUniqueId})},
      {kDirectoryGenerationRecord, Type::kGeneration, Zeros({Tag::kGeneration})},
      {kMessageIndexGenerationRecord, Type::kGeneration, Zeros({Tag::kGeneration})},
  };
}

// The last mailbox number starts from a constant instead of 0, so it is given as a valued field;
// the other numbers are zeroed.
std::vector<SchemaRecord> DirectoryRecords() {
  return {
      {kFileRecord, Type::kPostOffice,
       WithZeros({{Tag::kLastMailbox, kMailboxBeforeFirst}},
                 {Tag::kActiveUserCount, Tag::kOwnEntry, Tag::kAdministratorUser, Tag::kMobileOwner,
                  Tag::kUniqueId})},
  };
}

// The zero counts agree with the rest of the schema: it has no message and no free extent records,
// so kMessagesByNumber, kExtentsByOffset and kExtentsByLength start without entries.
std::vector<SchemaRecord> MessageIndexRecords() {
  return {
      {kFileRecord, Type::kMessageIndex,
       Zeros({Tag::kLastMessageNumber, Tag::kUniqueId, Tag::kSecondUniqueId, Tag::kMobileMailbox})},
      {kTextSpaceRecord, Type::kTextSpace,
       Zeros({Tag::kTextSpaceEnd, Tag::kMessageCount, Tag::kTotalSize, Tag::kFreeExtentCount,
              Tag::kFreeBytes})},
  };
}

// The parent and name are also the key parts of kFoldersByParent, so the inbox is found there
// under kRootFolder and "Inbox". All message totals, including those of the subtree, start at 0
// because no messages exist yet.
SchemaRecord Folder(RecordId id, std::string_view name, RecordId parent = kRootFolder) {
  return {id, Type::kFolder,
          WithZeros({{Tag::kParent, parent}, {Tag::kFolderName, name}},
                    {Tag::kUniqueId, Tag::kMessageCount, Tag::kTotalSize, Tag::kLastSequenceNumber,
                     Tag::kUnreadCount, Tag::kUnreadSize, Tag::kSubtreeCount, Tag::kSubtreeSize,
                     Tag::kSubtreeUnreadCount, Tag::kSubtreeUnreadSize, Tag::kMessageUniqueId}),
          kSystemFolderFlag | kMovableFolderFlag};
}

// The root folder passes 0 as its parent, and the other eleven folders take the default and hang
// directly below it. The password and the preference text are present but empty, so that reading
// them does not meet an absent field.
std::vector<SchemaRecord> MailboxRecords() {
  return {
      {kFileRecord, Type::kMailbox,
       WithZeros({{Tag::kPassword, FieldData::Empty()}},
                 {Tag::kUniqueId, Tag::kSecondUniqueId, Tag::kHolder, Tag::kPasswordDate,
                  Tag::kLastLoginDate, Tag::kLastLoginTime})},
      {kPreferencesRecord, Type::kPreferences,
       WithZeros({{Tag::kPreferenceText, FieldData::Empty()}},
                 {Tag::kExchangeSetting2, Tag::kExchangeSetting3, Tag::kExchangeSetting10,
                  Tag::kPreferenceFlags})},
      Folder(kRootFolder, "Mailbox", 0),
      Folder(kInboxFolder, "Inbox"),
      Folder(kOutboxFolder, "Outbox"),
      Folder(kMessageLogFolder, "Message Log"),
      Folder(kDraftsFolder, "Drafts"),
      Folder(kTrashFolder, "Trash"),
      Folder(kSessionLogFolder, "Session Log"),
      Folder(kStationeryFolder, "Stationery"),
      Folder(kViewsFolder, "Views"),
      Folder(kRulesFolder, "Rules"),
      Folder(kPreferencesFolder, "Preferences"),
      Folder(kUserFoldersRoot, "Folders"),
  };
}

// Keeps the rows whose file list contains `file`. The dictionary ends up with two indexes,
// "Changed" and "Fields", while the message index file gets seven.
FileSchema SchemaOf(StoreFileId file, std::vector<SchemaRecord> records) {
  FileSchema schema{.file = file, .records = std::move(records)};
  for (const IndexRow& row : IndexTable()) {
    if (std::find(row.files.begin(), row.files.end(), file) == row.files.end()) continue;
    // The table is a temporary that ends with the loop, so the schema takes copies of the name,
    // parts and filter. The single record type becomes a list of one.
    schema.indexes.push_back(
        {row.id, {std::string(row.name), row.flags, {row.type}, row.parts, row.filter}});
  }
  return schema;
}

}  // namespace

// The dictionary must stay in front, because the tool opens a full handle for each file after it.
// The message text file is listed with its id alone; it still needs an entry to be bootstrapped
// and packed.
std::vector<FileSchema> PostOfficeSchema() {
  return {
      SchemaOf(kDictionaryFile, DictionaryRecords()),
      SchemaOf(kDirectoryFile, DirectoryRecords()),
      SchemaOf(kMailboxTemplateFile, MailboxRecords()),
      SchemaOf(kMessageIndexFile, MessageIndexRecords()),
      {kMessageTextFile},
  };
}

// The view refers to a string literal, so it stays valid for the whole run. The tool writes these
// bytes unchanged, which is why the line ends are spelled out as CR LF.
std::string_view TemplateVersionTable() {
  return "[VERSIONS]\r\n"
         "VERSION1=0,127,1023,6,0,0,0,0,0\r\n"
         "[PROGRAMS]\r\n"
         "PROGRAM1=Mail,1\r\n"
         "PROGRAM2=Ko,3\r\n"
         "[PLATFORMS]\r\n"
         "PLATFORM1=P102,102\r\n"
         "PLATFORM2=P103,103\r\n";
}

}  // namespace ko
