// What the entries of the directory and the links between them stand for, as stored.
#pragma once

#include <cstdint>

namespace ko {

enum class EntryKind : uint32_t {
  kUser = 1,
  kPostOffice = 2,
  kDomain = 3,
  kBoard = 4,
  kList = 5,
  kGateway = 6,
};

// In an entry's flags word: a user who is left out of the active-user count, and has no sessions.
inline constexpr uint32_t kUncountedUserFlag = 0x200;

// In FieldTag::kBoardSubtype: the board that receives the automatic directory updates.
inline constexpr uint32_t kDirectoryUpdateBoardSubtype = 0x1;

// Each comment gives the source, then the target.
enum class LinkKind : uint32_t {
  kLocation = 1,      // a post office, an entry that lives there
  kBoardListing = 3,  // a board, the owner of a board list that shows it
  kMembership = 4,    // a list, a member
  kAddress = 6,       // a user, an entry that is addressed through that user
  kUserLink = 7,      // a user, another whom that user has chosen
  kRights = 8,        // this post office, a user with administrative rights
  kPrivateCopy = 9,   // the owner of a mailbox, a public entry that has a copy there
  kSettings = 11,     // this post office, another that it exchanges updates with
  kBoardOffer = 13,   // a board, an owner who may add it to a board list
};

}  // namespace ko
