// The types of records, and the records and indexes that have the same id in every post office.
#pragma once

#include <cstdint>

namespace ko {

// Unique within one store file. No record has the id 0.
using RecordId = uint32_t;

enum class RecordType : uint16_t {
  kHeader = 1,
  kContinuation = 40,
  kIndexList = 60,
  kKeyDefinition = 70,
  kDictionary = 100,
  kGeneration = 120,
  kFieldDefinition = 140,
  kPostOffice = 200,
  kDirectoryEntry = 210,
  kLink = 260,
  kMessageIndex = 300,
  kTextSpace = 310,
  kMessage = 320,
  kFreeExtent = 340,
  kContainer = 350,
  kMailbox = 400,
  kFolder = 440,
  kMessageEntry = 450,
  kPreferences = 470,
  kDependent = 480,
  kDeletionEntry = 490,
};

// In every file that holds records.
inline constexpr RecordId kHeaderRecord = 1;
inline constexpr RecordId kIndexListRecord = 2;
inline constexpr RecordId kFileRecord = 40;  // the file's own facts; its type differs by file

// In the dictionary.
inline constexpr RecordId kDirectoryGenerationRecord = 81;
inline constexpr RecordId kMessageIndexGenerationRecord = 82;

// In the message index.
inline constexpr RecordId kTextSpaceRecord = 400;

// In a mailbox.
inline constexpr RecordId kRootFolder = 42;
inline constexpr RecordId kInboxFolder = 43;
inline constexpr RecordId kOutboxFolder = 44;
inline constexpr RecordId kMessageLogFolder = 45;
inline constexpr RecordId kDraftsFolder = 46;
inline constexpr RecordId kTrashFolder = 47;
inline constexpr RecordId kSessionLogFolder = 48;
inline constexpr RecordId kStationeryFolder = 49;
inline constexpr RecordId kViewsFolder = 51;
inline constexpr RecordId kRulesFolder = 52;
inline constexpr RecordId kPreferencesFolder = 53;
inline constexpr RecordId kUserFoldersRoot = 60;
inline constexpr RecordId kPreferencesRecord = 470;

// An index is named by the id of the record that defines it. Each comment gives the key.

// In every file that holds records.
inline constexpr RecordId kRecordIdIndex = 3;         // record id
inline constexpr RecordId kDefinitionsIndex = 4;      // index name
inline constexpr RecordId kChangedRecordsIndex = 31;  // record id

// In the dictionary.
inline constexpr RecordId kFieldDefinitionsIndex = 6;  // the tag defined

// In the directory and, for private entries, in a mailbox.
inline constexpr RecordId kEntriesByName = 10;
inline constexpr RecordId kEntriesByKind = 11;     // kind, name; users are left out
inline constexpr RecordId kEntriesByMailbox = 12;  // the directory only
inline constexpr RecordId kEntriesByAddressText = 13;
inline constexpr RecordId kEntriesByNameHash = 14;
inline constexpr RecordId kEntriesByPublicEntry = 15;  // a mailbox only
inline constexpr RecordId kEntriesByWideName = 16;
inline constexpr RecordId kLinksBySource = 17;  // source, link kind, target's name
inline constexpr RecordId kLinksByTarget = 18;  // target, link kind, source's name
inline constexpr RecordId kSettingsLinks = 19;  // source; the directory only

// In the message index.
inline constexpr RecordId kMessagesByNumber = 21;
inline constexpr RecordId kDependentsByMessage = 23;  // the two unique ids, dependent key
inline constexpr RecordId kExtentsByOffset = 24;      // text file, offset
inline constexpr RecordId kExtentsByLength = 25;      // text file, length, offset
inline constexpr RecordId kContainersByOwner = 26;    // owner, folder, viewer
inline constexpr RecordId kContainersByViewer = 33;   // viewer, owner, folder

// In a mailbox.
inline constexpr RecordId kMessagesByFolder = 27;    // folder, sequence number
inline constexpr RecordId kMessagesByUniqueId = 28;  // the two unique ids, message number
inline constexpr RecordId kFoldersByParent = 29;     // parent, name
inline constexpr RecordId kMessagesByConversation = 32;

}  // namespace ko
