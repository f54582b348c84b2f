// The tags of the fields that records are made of. How the value of each is kept is said by its
// definition (store/records/).
#pragma once

#include <cstdint>

namespace ko {

enum class FieldTag : uint16_t {
  kEmptySlot = 0,

  // In records of many types.
  kRecordId = 3,  // never stored: as a key part, it stands for the record's own id
  kParent = 4,    // of a folder or message entry, the folder; of a link, its source
  kTarget = 5,
  kChangeNumber = 16,
  kContinuation = 40,  // leads to the record's next piece
  kUniqueId = 305,
  kSecondUniqueId = 306,

  // The header record.
  kLastRecordId = 2,
  kRecordSpaceEnd = 6,
  kPageSpaceEnd = 7,
  kFileCreationDate = 9,  // a mailbox keeps these two the other way round
  kFileCreationTime = 10,
  kReclaimDate = 12,
  kReclaimTime = 13,
  kDeletedBytes = 15,
  kSchemaCounter = 17,
  kIndexListOffset = 60,

  // The index list.
  kListedIndex = 61,
  kIndexRoot = 62,
  kIndexKeyCount = 63,

  // Definitions of indexes and of custom fields.
  kIndexName = 71,
  kIndexCriteria = 73,
  kIndexedRecordType = 74,
  kPartTag = 75,
  kPartAlternateTag = 76,
  kPartFlags = 77,
  kPartAlternateKind = 78,
  kPartKind = 141,
  kPartLength = 142,

  // The dictionary's generation records.
  kGeneration = 130,

  // The post-office record.
  kLastMailbox = 201,
  kActiveUserCount = 203,
  kOwnEntry = 204,
  kAdministratorUser = 205,
  kMobileOwner = 206,

  // Directory entries.
  kMailbox = 202,
  kPublicEntry = 211,  // of a private copy, its original; of a container, its viewer
  kAddressLink = 212,
  kLocation = 213,
  kName = 215,
  kEntryKind = 216,
  kComments = 217,
  kPostOfficeFlags = 218,
  kBoardSubtype = 219,
  kMailboxGeneration = 220,
  kAddressText = 221,
  kTextLine = 222,
  kPropertyFlags = 228,
  kFlagValue = 241,
  kAddressType = 242,
  kWideName = 243,
  kWideAlternateName = 244,
  kWideComments = 245,

  // The settings in the post office's own entry.
  kPasswordFlags = 224,
  kMinPasswordLength = 225,
  kPasswordLifetime = 226,
  kLockoutLimit = 227,
  kOptionBits = 229,
  kPostOfficePropertyFlags = 230,
  kUncountedUserPropertyFlags = 231,
  kSiteNumber1 = 232,  // the engine only stores these five
  kSiteNumber2 = 233,
  kSiteNumber3 = 234,
  kSiteNumber5 = 235,
  kSiteNumber4 = 236,
  kCodePage = 237,
  kLanguage = 239,
  kSetupValue = 240,

  // Links between entries.
  kLinkKind = 261,
  kSourceName = 262,
  kSourceKind = 263,
  kTargetName = 264,
  kTargetKind = 265,
  kRightsMask = 268,
  kUserLinkFlags = 269,

  // The settings in the link to a post office with which mail is exchanged.
  kExchangeTime = 280,
  kExchangeSetting1 = 281,
  kExchangeSetting2 = 282,
  kExchangeSetting3 = 283,
  kExchangeSetting4 = 284,
  kExchangeSetting5 = 285,
  kExchangeSetting6 = 286,
  kExchangeSetting7 = 287,
  kExchangeSetting8 = 288,
  kExchangeSetting9 = 289,
  kExchangeSetting10 = 290,
  kExchangeSetting11 = 291,
  kExchangeSetting12 = 292,
  kExchangeSetting13 = 293,
  kExchangeSetting14 = 294,

  // The message index: its own record, the totals of the text space, bodies and free extents.
  kTextFile = 102,
  kLastMessageNumber = 301,
  kMessageNumber = 302,
  kMobileMailbox = 307,
  kTextSpaceEnd = 311,
  kMessageCount = 312,  // also of a folder or a container, like the next
  kTotalSize = 313,
  kFreeExtentCount = 314,
  kFreeBytes = 315,
  kRangeOffset = 321,
  kRangeLength = 322,
  kTextKind = 323,
  kMessageDate = 325,
  kMessageTime = 326,
  kHolder = 327,  // in a mailbox's own record, its owner
  kFormerHolder = 328,
  kPostedBoard = 329,
  kExtentOffset = 341,
  kExtentLength = 342,
  kDependentKey = 481,

  // Containers: the totals of a folder as one viewer sees it.
  kContainerOwner = 351,
  kContainerFolder = 352,
  kReadThrough = 353,

  // A mailbox's own record and its owner's preferences.
  kPassword = 401,
  kEarlierPassword = 402,
  kPasswordDate = 403,
  kCallPassword = 405,
  kCallPasswordDate = 407,
  kCallPasswordTime = 408,
  kLastLoginDate = 409,
  kLastLoginTime = 410,
  kPreferenceFlags = 471,
  kPreferenceText = 472,

  // Folders.
  kFolderName = 441,
  kLastSequenceNumber = 442,
  kUnreadCount = 443,
  kUnreadSize = 444,
  kSubtreeCount = 445,
  kSubtreeSize = 446,
  kSubtreeUnreadCount = 447,
  kSubtreeUnreadSize = 448,

  // Message entries.
  kSequenceNumber = 451,
  kMessageUniqueId = 452,
  kOriginSequenceNumber = 455,
  kConversationFormat = 456,
  kConversationId = 457,
  kOriginFolder = 458,
  kDeletionNumber = 491,

  // No field: through a handle, this reads and writes the record's flags word.
  kRecordFlags = 999,
};

}  // namespace ko
