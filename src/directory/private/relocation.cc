#include "directory/private/relocation.h"

#include <string>

#include "core/session/session.h"
#include "directory/entries/entry_creation.h"
#include "directory/entries/entry_routing.h"
#include "directory/entries/private_copies.h"
#include "directory/links/link_changes.h"
#include "directory/private/private_directory.h"
#include "postoffice/login/passwords.h"
#include "postoffice/login/user_names.h"
#include "postoffice/settings.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

struct TagRange {
  FieldTag first;
  FieldTag last;
};

constexpr TagRange kSettingTags[] = {
    {FieldTag::kPostOfficeFlags, FieldTag::kBoardSubtype},
    {FieldTag::kPasswordFlags, FieldTag::kSetupValue},
    {FieldTag::kExchangeSetting1, FieldTag::kExchangeSetting3},
};

// 0 when the directory does not have the name.
ApiResult<RecordId> FindPostOfficeIn(DirectoryList& directory, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const ItemId found, directory.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  if (found == kNoItem) return found;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, directory.OpenCurrentEntry());
  if (entry.kind != EntryKind::kPostOffice) return ApiError::kFailed;
  return found;
}

ApiError CopySettings(const RecordCursor& from, RecordCursor& to) {
  for (const auto [first, last] : kSettingTags) {
    for (auto tag = static_cast<uint16_t>(first); tag <= static_cast<uint16_t>(last); ++tag) {
      KO_ASSIGN_OR_RETURN(const auto value, IfPresent(from.Number(FieldTag{tag})));
      if (value) KO_RETURN_IF_ERROR(to.Set(FieldTag{tag}, *value));
    }
  }
  return MapStatusToApiError(to.Commit());
}

// Without one, anybody could log in as the post office.
Status InheritPassword(PostOffice& post_office, PostOfficeHandle& store, StoreFileId from,
                       StoreFileId to) {
  KO_ASSIGN_OR_RETURN(const auto heir, StoreFileReference::OpenUpToDate(store, to));
  KO_ASSIGN_OR_RETURN(const Password present, ReadStoredPassword(post_office, to));
  if (!present.empty()) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const auto giver, StoreFileReference::OpenUpToDate(store, from));
  KO_ASSIGN_OR_RETURN(const Password password, ReadStoredPassword(post_office, from));
  return SetPassword(post_office, to, password, {});
}

ApiResult<uint32_t> CountActiveUsersAt(const DirectoryChange& change, RecordId own) {
  KO_ASSIGN_OR_RETURN(const auto links,
                      LinksFrom(change.store(), {kDirectoryFile, own}, LinkKind::kLocation));
  uint32_t count = 0;
  for (const LinkRecord& link : links) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, change.OpenEntry(link.target));
    if (entry.IsActiveUser(own)) ++count;
  }
  return count;
}

ApiError MakeOwnEntry(DirectoryChange& change, RecordId entry) {
  Session& session = change.session();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord former, change.OpenEntry(session.PostOfficeId()));
  KO_ASSIGN_OR_RETURN(DirectoryRecord own, change.OpenEntry(entry));
  KO_RETURN_IF_ERROR(SetLocation(change, own, 0));
  KO_RETURN_IF_ERROR(CopySettings(former.record, own.record));
  if (own.mailbox.is_null()) KO_RETURN_IF_ERROR(change.GiveMailbox(own));

  KO_ASSIGN_OR_RETURN(const uint32_t active_users, CountActiveUsersAt(change, entry));
  KO_ASSIGN_OR_RETURN(RecordCursor facts, OpenRecord(change.store(), kPostOfficeRecord));
  KO_RETURN_IF_ERROR(
      facts.SetAll({{FieldTag::kOwnEntry, entry}, {FieldTag::kActiveUserCount, active_users}}));
  KO_RETURN_IF_ERROR(facts.Commit());
  // Last, because any other post office's password would be copied as a call password.
  return MapStatusToApiError(
      InheritPassword(session.GetPostOffice(), change.store(), former.mailbox, own.mailbox));
}

// The user's private entry of that name, if he has one, becomes a copy of the own entry.
ApiError TiePrivateEntry(Session& session, RecordId private_entry, RecordId own) {
  if (private_entry == 0) return EnsurePrivateCopy(session, own).status();
  return ChangeDirectory(
      session, session.MailboxFileId(), [&](DirectoryChange& change) -> ApiError {
        KO_ASSIGN_OR_RETURN(DirectoryRecord entry, change.OpenEntry(private_entry));
        if (entry.public_entry == 0) {
          KO_RETURN_IF_ERROR(entry.record.Set(FieldTag::kPublicEntry, own));
        }
        return SetLocation(change, entry, 0);
      });
}

}  // namespace

ApiError RenamePostOffice(Session& session, std::string_view name) {
  const bool is_user =
      session.LoginKind() == KO_LOGIN_USER || session.LoginKind() == KO_LOGIN_ADMINISTRATOR_USER;
  if (!is_user || !session.IsMobileSession()) return ApiError::kNotPermitted;

  KO_ASSIGN_OR_RETURN(auto change, DirectoryChange::Begin(session));
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  KO_ASSIGN_OR_RETURN(const auto own_entries, PrivateDirectory::Open(session));
  KO_ASSIGN_OR_RETURN(RecordId own, FindPostOfficeIn(*directory, name));
  KO_ASSIGN_OR_RETURN(const RecordId private_entry, FindPostOfficeIn(*own_entries, name));
  if (own == 0 && private_entry == 0) return ApiError::kFailed;

  if (own == 0) {
    const std::string stored = NormalizeUserName(name);
    KO_ASSIGN_OR_RETURN(
        own, AddDirectoryEntry(change, {.kind = EntryKind::kPostOffice, .name = stored}));
  }
  // In the same change, so that no failure leaves the user behind at what is now another post
  // office.
  KO_RETURN_IF_ERROR(MoveEntryToPostOffice(change, session.UserEntryId(), own, OldMailbox::kKeep));
  KO_RETURN_IF_ERROR(MakeOwnEntry(change, own));
  KO_RETURN_IF_ERROR(AddLink(change, {LinkKind::kPrivateCopy, session.UserEntryId(), own}));
  change.AfterCommit([&] { return session.OwnEntryChanged(); });
  change.AfterCommit([&] { return TiePrivateEntry(session, private_entry, own); });
  return change.Commit();
}

}  // namespace ko
