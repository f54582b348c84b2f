#include "directory/entries/property_flags.h"

#include "core/lists/entry_lookup.h"
#include "core/lists/record_list.h"
#include "core/session/session.h"
#include "core/string_table.h"
#include "directory/links/link_changes.h"

namespace ko {
namespace {

constexpr uint32_t kDefaultPropFlags = 0x11;
// An entry with any of these is sent the directory updates.
constexpr uint32_t kUpdateRecipientFlags = 0x0C0E;

ApiResult<uint32_t> InheritedPropFlags(const Session& session, const DirectoryRecord& entry) {
  const RecordId own = session.PostOfficeId();
  const bool is_other_post_office = entry.kind == EntryKind::kPostOffice && entry.id() != own;
  const bool is_uncounted_here =
      entry.kind == EntryKind::kUser && entry.location == own && entry.is_uncounted();
  if (!is_other_post_office && !is_uncounted_here) return kDefaultPropFlags;

  KO_ASSIGN_OR_RETURN(const RecordCursor settings,
                      OpenRecord(session.GetPostOfficeHandle(), {kDirectoryFile, own}));
  const FieldTag field = is_other_post_office ? FieldTag::kPostOfficePropertyFlags
                                              : FieldTag::kUncountedUserPropertyFlags;
  KO_ASSIGN_OR_RETURN(const uint32_t flags, settings.NumberOr(field, kDefaultPropFlags));
  return flags;
}

// Whether the entry is to be a member of the board of the updates; nothing if it stays as it is.
std::optional<bool> MembershipAfter(EntryPropFlags before, EntryPropFlags after) {
  const bool was_recipient = (before.flags & kUpdateRecipientFlags) != 0;
  const bool is_recipient = (after.flags & kUpdateRecipientFlags) != 0;
  const auto lacks_defaults = [](EntryPropFlags given) {
    return !given.inherited && (given.flags & kDefaultPropFlags) == 0;
  };
  if (was_recipient && !is_recipient) return false;
  if (lacks_defaults(before) && after.inherited) return false;
  if (!was_recipient && is_recipient) return true;
  if (before.inherited && lacks_defaults(after) && after.flags != 0) return true;
  return std::nullopt;
}

}  // namespace

ApiResult<EntryPropFlags> GetEntryPropFlags(const Session& session, RecordId entry) {
  KO_ASSIGN_OR_RETURN(
      const DirectoryRecord described,
      DirectoryRecord::Read(session.GetPostOfficeHandle(), {kDirectoryFile, entry}));
  KO_ASSIGN_OR_RETURN(const auto own_flags,
                      IfPresent(described.record.Number(FieldTag::kPropertyFlags)));
  if (own_flags) return EntryPropFlags{*own_flags};
  KO_ASSIGN_OR_RETURN(const uint32_t inherited, InheritedPropFlags(session, described));
  return EntryPropFlags{.flags = inherited, .inherited = true};
}

ApiResult<uint32_t> SetEntryPropFlags(DirectoryChange& change, RecordId entry,
                                      std::optional<uint32_t> flags) {
  if (!change.is_public()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(DirectoryRecord changed, change.OpenEntry(entry));
  KO_ASSIGN_OR_RETURN(const EntryPropFlags before, GetEntryPropFlags(change.session(), entry));
  KO_RETURN_IF_ERROR(flags ? WriteNumberField(changed.record, FieldTag::kPropertyFlags, *flags)
                           : DeleteField(changed.record, FieldTag::kPropertyFlags));
  KO_RETURN_IF_ERROR(change.CommitEntry(changed.record));
  KO_ASSIGN_OR_RETURN(const EntryPropFlags after, GetEntryPropFlags(change.session(), entry));
  if (const std::optional<bool> member = MembershipAfter(before, after)) {
    KO_RETURN_IF_ERROR(SetDirectoryUpdatesMembership(change, entry, *member));
  }
  return after.flags;
}

ApiError SetDirectoryUpdatesMembership(DirectoryChange& change, RecordId entry, bool member) {
  const std::string_view name = LoadStringA(StringId::kDirectoryUpdatesName);
  KO_ASSIGN_OR_RETURN(const RecordId board,
                      FindEntryByName(change.session(), kDirectoryFile, EntryKind::kBoard,
                                      name.substr(kListMark.size())));
  if (board == 0) return ApiError::kFailed;
  const Link listing = {LinkKind::kBoardListing, board, entry};
  return member ? AddListMemberLink(change, listing, {.flags = kAssignedLinkFlag}).status()
                : RemoveLinkIfPresent(change, listing).status();
}

}  // namespace ko
