#include "directory/private/private_directory.h"

#include "core/session/session.h"
#include "directory/entries/chosen_entry.h"
#include "directory/entries/entry_creation.h"
#include "directory/entries/private_copies.h"
#include "directory/private/private_routes.h"
#include "postoffice/login/user_names.h"
#include "store/records/containers.h"

namespace ko {
namespace {

constexpr bool IsRouteAttribute(AttributeId id) {
  return id == KO_ATTR_ADDRESS || id == KO_ATTR_FULL_ADDRESS || id == KO_ATTR_LOCATION_NAME;
}

// These follow the original into its copies.
constexpr bool IsMirroredAttribute(AttributeId id) {
  return id == KO_ATTR_NAME || id == KO_ATTR_COMMENTS || id == KO_ATTR_UNICODE_NAME ||
         id == KO_ATTR_UNICODE_ALTERNATE_NAME || id == KO_ATTR_UNICODE_COMMENTS;
}

// A copy answers these itself only when it has the field.
constexpr FieldAttribute kInheritedTexts[] = {
    {KO_ATTR_COMMENTS, FieldTag::kComments},
    {KO_ATTR_COMMENTS_SIZE, FieldTag::kComments},
    {KO_ATTR_ADDRESS_TEXT, FieldTag::kAddressText},
    {KO_ATTR_ADDRESS_TEXT_SIZE, FieldTag::kAddressText},
};

ApiResult<bool> IsAnsweredByOriginal(const DirectoryRecord& copy, AttributeId id) {
  if (IsRouteAttribute(id) || id == KO_ATTR_KIND_LETTER) return true;
  const FieldAttribute* inherited = FindAttribute(kInheritedTexts, id);
  if (inherited == nullptr) return false;
  KO_ASSIGN_OR_RETURN(const std::string own_text, ReadTextField(copy.record, inherited->tag));
  return own_text.empty();
}

bool IsMobileUsersOwnCopy(const Session& session, const DirectoryRecord& entry) {
  return session.IsMobileSession() && entry.public_entry == session.UserEntryId();
}

// A public entry of that name is copied in when the private directory has none. 0 for neither.
ApiResult<RecordId> FindOrCopyEntry(Session& session, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const auto own_entries, PrivateDirectory::Open(session));
  KO_ASSIGN_OR_RETURN(const ItemId own, own_entries->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  if (own != kNoItem) return own;
  KO_RETURN_IF_ERROR(RefreshStoreFile(session.GetPostOfficeHandle(), kDirectoryFile));
  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  KO_ASSIGN_OR_RETURN(const ItemId original, directory->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT));
  return original != kNoItem ? EnsurePrivateCopy(session, original) : kNoItem;
}

ApiError RouteNewEntry(DirectoryChange& change, std::string_view address, NewEntry& entry) {
  KO_ASSIGN_OR_RETURN(const auto names, PrivateDirectory::Open(change.session()));
  KO_ASSIGN_OR_RETURN(const LeadingName named, names->FindByLeadingName(address));
  entry.address_text = named.rest.value_or("");
  if (named.entry == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord through, change.OpenEntry(named.entry));
  if (through.kind == EntryKind::kPostOffice) {
    entry.location = named.entry;
    return ApiError::kOk;
  }
  entry.address_link = named.entry;
  return entry.kind == EntryKind::kUser ? ApiError::kOk : ApiError::kMissingArgument;
}

}  // namespace

ApiResult<std::unique_ptr<PrivateDirectory>> PrivateDirectory::Open(Session& session) {
  return Open(session, PlanUsersAndPostOffices(session));
}

ApiResult<std::unique_ptr<PrivateDirectory>> PrivateDirectory::OpenFiltered(
    Session& session, const DirectoryFilter& filter) {
  KO_ASSIGN_OR_RETURN(const DirectoryPlan plan, PlanFilteredDirectory(filter));
  return Open(session, plan);
}

ApiResult<std::unique_ptr<PrivateDirectory>> PrivateDirectory::Open(Session& session,
                                                                    const DirectoryPlan& plan) {
  std::unique_ptr<PrivateDirectory> list(
      new PrivateDirectory(session, KO_OBJECT_PRIVATE_DIRECTORY, session.MailboxFileId()));
  KO_RETURN_IF_ERROR(list->Init(plan));
  return list;
}

ApiResult<AttributeValue> PrivateDirectory::GetAttribute(AttributeId id) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, ReadCurrentEntry());
  if (id == KO_ATTR_ROUTING_TEXT) return TextValue(RoutingText(entry));
  if (entry.public_entry == 0) return DirectoryList::GetAttribute(id);

  KO_ASSIGN_OR_RETURN(const bool of_original, IsAnsweredByOriginal(entry, id));
  if (!of_original) {
    if (ApiResult<AttributeValue> own = DirectoryList::GetAttribute(id); own.ok()) return own;
  }
  return AskPublicEntry(GetSession(), entry.public_entry, id);
}

ApiResult<std::string> PrivateDirectory::RoutingText(const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(PrivateRoute route, ResolveChain(GetSession(), entry));
  if (route.public_entry != 0) {
    KO_ASSIGN_OR_RETURN(AttributeValue text,
                        AskPublicEntry(GetSession(), route.public_entry, KO_ATTR_ROUTING_TEXT));
    return std::move(text).text();
  }
  if (route.post_office_name.empty()) return std::string();
  return route.address_text.append(LoadStringA(StringId::kAt)).append(route.post_office_name);
}

ApiResult<bool> PrivateDirectory::MaySet(AttributeId id) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, ReadCurrentEntry());
  if (entry.public_entry == 0) return true;
  if (IsMirroredAttribute(id)) return false;
  const bool is_address = id == KO_ATTR_ADDRESS || id == KO_ATTR_FULL_ADDRESS;
  if (is_address && IsMobileUsersOwnCopy(GetSession(), entry)) return true;
  if (!is_address && id != KO_ATTR_ADDRESS_TEXT) return DirectoryList::MaySet(id);
  KO_ASSIGN_OR_RETURN(
      const DirectoryRecord original,
      DirectoryRecord::Open(GetPostOfficeHandle(), {kDirectoryFile, entry.public_entry}));
  return original.location == 0 && !original.is_alias();
}

ApiError PrivateDirectory::SetAttribute(AttributeId id, const AttributeInput& value) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, OpenCurrentEntry());
  if (IsRouteAttribute(id)) return RouteThroughName(entry, id, value.Text());
  if (entry.public_entry != 0 && (IsMirroredAttribute(id) || id == KO_ATTR_ADDRESS_TEXT)) {
    return ApiError::kNotPermitted;
  }
  return DirectoryList::SetAttribute(id, value);
}

ApiError PrivateDirectory::RouteThroughName(const DirectoryRecord& entry, AttributeId id,
                                            std::string_view name) {
  Session& session = GetSession();
  const bool is_mobile_user = IsMobileUsersOwnCopy(session, entry);
  if (entry.public_entry != 0 && !is_mobile_user) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(const RecordId target, FindOrCopyEntry(session, name));
  if (is_mobile_user && target != 0) {
    KO_ASSIGN_OR_RETURN(const DirectoryRecord through,
                        DirectoryRecord::Open(GetPostOfficeHandle(), {RecordClass(), target}));
    if (through.kind == EntryKind::kPostOffice) {
      KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
      KO_RETURN_IF_ERROR(directory->GoTo(session.UserEntryId()));
      return directory->SetAttribute(id, name);
    }
  }
  return ChangeDirectory(session, RecordClass(), [&](DirectoryChange& change) {
    return Reroute(change, Current(), target);
  });
}

ApiError PrivateDirectory::Create(const NewItem& item) {
  if (item.source == nullptr) return DirectoryList::Create(item);
  if (item.source->GetType() == KO_OBJECT_RECIPIENTS) return AddAsRecipient(item);

  Session& session = GetSession();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord original,
                      ChosenInPublicDirectory(session, item.source));
  KO_ASSIGN_OR_RETURN(const RecordId copy, CopyDirectoryEntry(session, RecordClass(), original.id(),
                                                              session.UserEntryId()));
  return GoTo(copy).status();
}

ApiError PrivateDirectory::AddAsRecipient(const NewItem& recipient) {
  Session& session = GetSession();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord entry, OpenCurrentEntry());
  const bool is_user = entry.kind == EntryKind::kUser;
  if (!is_user && entry.kind != EntryKind::kPostOffice) return DirectoryList::Create(recipient);

  KO_ASSIGN_OR_RETURN(const PrivateRoute route, ResolveChain(session, entry));
  const RecordId reached = route.public_entry != 0 ? route.public_entry : route.located_at;
  if (reached == 0) {
    // A mobile post office hands all mail on, and leaves the address to the next.
    return session.IsMobileSession() ? DirectoryList::Create(recipient) : ApiError::kUndeliverable;
  }
  KO_ASSIGN_OR_RETURN(const RecordCursor original,
                      OpenRecord(GetPostOfficeHandle(), {kDirectoryFile, reached}));
  if (original.is_deleted()) return ApiError::kNoSuchUser;

  KO_ASSIGN_OR_RETURN(const auto directory, DirectoryList::Open(session));
  KO_RETURN_IF_ERROR(directory->GoTo(reached));
  const bool is_routed_user = is_user && route.public_entry == 0;
  return directory->Create(
      {recipient.source, recipient.position,
       is_routed_user ? std::string_view{route.address_text} : recipient.name});
}

ApiError PrivateDirectory::CreateEntry(const NewPrivateEntry& wanted) {
  if (wanted.kind != KO_KIND_USER && wanted.kind != KO_KIND_POST_OFFICE &&
      wanted.kind != KO_KIND_LIST) {
    return ApiError::kNotPermitted;
  }
  const std::string name =
      wanted.kind == KO_KIND_USER ? NormalizeUserName(wanted.name) : std::string(wanted.name);
  NewEntry entry = {
      .kind = *StoredEntryKind(wanted.kind), .name = name, .comments = wanted.comments};

  return ChangeDirectory(GetSession(), RecordClass(), [&](DirectoryChange& change) -> ApiError {
    KO_RETURN_IF_ERROR(RouteNewEntry(change, wanted.address, entry));
    KO_ASSIGN_OR_RETURN(const RecordId id, AddDirectoryRecord(change, entry));
    change.AfterCommit([this, id] { return GoTo(id).status(); });
    return ApiError::kOk;
  });
}

ApiError PrivateDirectory::Destroy() {
  return DeletePrivateEntry(GetSession(), CurrentRecordReference());
}

}  // namespace ko
