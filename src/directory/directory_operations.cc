#include "directory/directory_operations.h"

#include <string>

#include "core/session/session.h"
#include "directory/boards/board_creation.h"
#include "directory/boards/board_rights.h"
#include "directory/directory_list.h"
#include "directory/entries/entry_creation.h"
#include "directory/entry_editing.h"
#include "directory/readdressing.h"
#include "directory/updates/directory_updates.h"
#include "postoffice/login/user_names.h"

namespace ko {
namespace {

// What the location text of a new entry names.
enum class LocationUse : uint8_t { kNothing, kItsPostOffice, kItsUser };

struct LetterMeaning {
  uint16_t id;
  EntryKind kind;
  LocationUse location;
  bool uncounted = false;
};

constexpr LetterMeaning kLetterMeanings[] = {
    {'L', EntryKind::kUser, LocationUse::kNothing},
    {'l', EntryKind::kUser, LocationUse::kItsPostOffice},
    {'R', EntryKind::kUser, LocationUse::kNothing, true},
    {'r', EntryKind::kUser, LocationUse::kItsPostOffice, true},
    {'A', EntryKind::kUser, LocationUse::kItsUser},
    {'a', EntryKind::kUser, LocationUse::kItsUser},
    {'P', EntryKind::kPostOffice, LocationUse::kNothing},
    {'p', EntryKind::kPostOffice, LocationUse::kItsPostOffice},
};

// A mobile post office takes entries as another post office's directory describes them, whose
// locations it may not know.
ApiResult<uint16_t> LetterOnMobile(const DirectoryChange& change, uint16_t letter, RecordId named) {
  if (named != 0) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord location, change.OpenEntry(named));
    if (location.kind == EntryKind::kUser) return 'A';
  }
  if (letter == 'p' && named == 0) return 'P';
  if (letter == 'r' && (named == 0 || named == change.session().PostOfficeId())) return 'L';
  return letter;
}

ApiResult<RecordId> AddLetteredEntry(DirectoryChange& change, const LetteredEntry& wanted) {
  KO_ASSIGN_OR_RETURN(const auto names, DirectoryList::Open(change.session()));
  KO_ASSIGN_OR_RETURN(const LeadingName named, names->FindByLeadingName(wanted.location));
  uint16_t letter = wanted.letter;
  if (change.session().IsMobileSession()) {
    KO_ASSIGN_OR_RETURN(letter, LetterOnMobile(change, letter, named.entry));
  }
  const LetterMeaning& meaning = *FindAttribute(kLetterMeanings, letter);

  const std::string name = NormalizeUserName(wanted.name);
  NewEntry entry = {.kind = meaning.kind,
                    .name = name,
                    .uncounted = meaning.uncounted,
                    .comments = wanted.comments,
                    .password = wanted.password};
  if (meaning.location != LocationUse::kNothing) {
    if (named.entry == 0) return ApiError::kFailed;
    (meaning.location == LocationUse::kItsUser ? entry.address_link : entry.location) = named.entry;
    entry.address_text = named.rest.value_or("");
  }
  return AddDirectoryEntry(change, entry);
}

ApiError CommitAndGoTo(DirectoryChange& change, List& directory, RecordId entry) {
  change.AfterCommit([&directory, entry] { return directory.GoTo(entry).status(); });
  return change.Commit();
}

// The board is a public one, through whichever directory it is asked for.
ApiError CreateBoardFor(Session& session, BoardPurpose purpose, std::string_view name) {
  const bool ordinary = purpose == BoardPurpose::kListed || purpose == BoardPurpose::kOffered;
  const bool permitted =
      ordinary ? MayKeep(session, EntryKind::kBoard) : session.IsFullAdministrator();
  if (!permitted) return ApiError::kNotPermitted;
  return AddBoardEntry(session, WithoutListMark(name), purpose).status();
}

bool MayDestroy(const Session& session, const DirectoryRecord& entry) {
  if (entry.kind != EntryKind::kBoard) return MayKeep(session, entry.kind);
  return (PermittedBoardChanges(session, entry.id()) & KO_MAY_DELETE) != 0;
}

ApiResult<RecordId> EntryWithPropFlags(const DirectoryList& directory) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory.OpenCurrentEntry());
  const bool is_own = entry.id() == directory.GetSession().PostOfficeId();
  if (!entry.is_public() || is_own) return ApiError::kFailed;
  return entry.id();
}

}  // namespace

ApiError CreateByLetter(DirectoryList& directory, const LetteredEntry& entry) {
  Session& session = directory.GetSession();
  if (!session.HasRight(KO_RIGHT_ENTRIES) || !directory.is_public()) return ApiError::kNotPermitted;
  if (FindAttribute(kLetterMeanings, entry.letter) == nullptr) return ApiError::kFailed;

  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
  KO_ASSIGN_OR_RETURN(const RecordId id, AddLetteredEntry(change, entry));
  KO_RETURN_IF_ERROR(QueueDirectoryChange(change, id, EntryChange::kChanged));
  AdoptPendingAddresses(change, id);
  SendUpdatesIfDue(change);
  return CommitAndGoTo(change, directory, id);
}

ApiError CreateMailingList(List& list, std::string_view name) {
  Session& session = list.GetSession();
  const bool is_public = list.RecordClass() == kDirectoryFile;
  if (is_public && !MayKeep(session, EntryKind::kList)) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session, list.RecordClass()));
  const NewEntry entry = {.kind = EntryKind::kList, .name = name};
  KO_ASSIGN_OR_RETURN(const RecordId id, is_public ? AddDirectoryEntry(change, entry)
                                                   : AddDirectoryRecord(change, entry));
  return CommitAndGoTo(change, list, id);
}

ApiError CreateByCode(DirectoryList& directory, uint32_t code, std::string_view name) {
  switch (code) {
    case KO_CREATE_USER:
      return CreateByLetter(directory, {.name = name, .letter = 'R'});
    case KO_CREATE_POST_OFFICE:
      return CreateByLetter(directory, {.name = name, .letter = 'P'});
    case KO_CREATE_LIST:
      return CreateMailingList(directory, WithoutListMark(name));
    case KO_CREATE_BOARD:
    case KO_CREATE_UNLISTED_BOARD:
    case KO_CREATE_OFFERED_BOARD:
    case KO_CREATE_UPDATES_BOARD:
      return CreateBoardFor(directory.GetSession(), static_cast<BoardPurpose>(code), name);
    default:
      return ApiError::kUnsupported;
  }
}

ApiError DestroyPublicEntry(Session& session, const DirectoryRecord& entry,
                            LocatedEntries located) {
  if (!MayDestroy(session, entry)) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
  // The end of a board is announced to its members, by a call of its own.
  if (entry.kind != EntryKind::kBoard) {
    KO_RETURN_IF_ERROR(change.OpenEntry(entry.id()));
    KO_RETURN_IF_ERROR(QueueDirectoryChange(change, entry.id(), EntryChange::kLosesName));
  }
  KO_RETURN_IF_ERROR(DeleteDirectoryEntry(change, entry.id(), located));
  SendUpdatesIfDue(change);
  return change.Commit();
}

ApiError DestroyCascade(DirectoryList& directory, LocatedEntries located) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory.OpenCurrentEntry());
  if (!entry.is_public()) return ApiError::kFailed;
  return DestroyPublicEntry(directory.GetSession(), entry, located);
}

ApiError ChangeAddress(DirectoryList& directory, std::string_view address, OldMailbox old_mailbox) {
  Session& session = directory.GetSession();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory.OpenCurrentEntry());
  if (!IsReaddressable(session, entry)) return ApiError::kFailed;
  if (!MayKeep(session, entry.kind)) return ApiError::kNotPermitted;
  return ChangeDirectory(session, kDirectoryFile, [&](DirectoryChange& change) {
    return ReaddressEntry(change, entry.id(), address, old_mailbox);
  });
}

ApiResult<EntryPropFlags> GetPropFlags(DirectoryList& directory) {
  KO_ASSIGN_OR_RETURN(const RecordId entry, EntryWithPropFlags(directory));
  return GetEntryPropFlags(directory.GetSession(), entry);
}

ApiResult<uint32_t> SetPropFlags(DirectoryList& directory, std::optional<uint32_t> flags) {
  Session& session = directory.GetSession();
  KO_ASSIGN_OR_RETURN(const RecordId entry, EntryWithPropFlags(directory));
  if (!session.HasRight(KO_RIGHT_PROPERTY_FLAGS)) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
  KO_ASSIGN_OR_RETURN(const uint32_t in_force, SetEntryPropFlags(change, entry, flags));
  KO_RETURN_IF_ERROR(change.Commit());
  return in_force;
}

}  // namespace ko
