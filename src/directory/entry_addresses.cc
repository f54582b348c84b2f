#include "directory/entry_addresses.h"

#include <set>

#include "core/lists/record_list.h"
#include "core/session/session.h"
#include "core/values/name_text.h"

namespace ko {
namespace {

ApiResult<std::string> NeighbourName(const Session& session, const DirectoryRecord& entry,
                                     RecordId id) {
  if (id == 0) return std::string();
  KO_ASSIGN_OR_RETURN(const DirectoryRecord neighbour, entry.Neighbour(id));
  return ShownEntryName(session, neighbour);
}

ApiResult<DirectoryRecord> EndOfAliasChain(DirectoryRecord entry) {
  std::set<RecordId> met;
  while (entry.is_alias() && entry.address_link != entry.id()) {
    if (!met.insert(entry.id()).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(entry, entry.Neighbour(entry.address_link));
  }
  return entry;
}

ApiResult<bool> NameIsAddress(const DirectoryRecord& entry) {
  if (entry.is_public()) return false;
  KO_ASSIGN_OR_RETURN(const auto type, IfPresent(entry.record.Text(FieldTag::kAddressType)));
  return type == "SMTP";
}

}  // namespace

ApiResult<std::string> ShownEntryName(const Session& session, const DirectoryRecord& entry,
                                      NameOrder order) {
  KO_ASSIGN_OR_RETURN(const std::string parts, entry.record.Text(FieldTag::kName));
  std::string name = order == NameOrder::kLastFirst
                         ? JoinNamePartsLastFirst(parts, session.CodePage())
                         : JoinNamePartsFirstLast(parts, session.CodePage());
  if (entry.is_public() && HasListMark(entry.kind) && !name.empty()) name.insert(0, kListMark);
  return name;
}

RecordId EntryPostOffice(const Session& session, const DirectoryRecord& entry) {
  if (entry.is_alias()) return entry.address_link;
  return entry.IsLocal(session.PostOfficeId()) ? 0 : entry.location;
}

ApiResult<RecordId> OwningPostOffice(const Session& session, const DirectoryRecord& entry) {
  if (entry.IsLocal(session.PostOfficeId())) return 0U;
  if (entry.is_public()) return entry.location;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord location, entry.Neighbour(entry.location));
  if (location.public_entry == 0) return entry.location;
  return location.public_entry == session.PostOfficeId() ? 0 : location.public_entry;
}

ApiResult<RecordId> AliasTarget(const Session& session, const DirectoryRecord& entry) {
  const RecordId hop = EntryPostOffice(session, entry);
  if (hop == 0) return hop;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord next, entry.Neighbour(hop));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord target, EndOfAliasChain(next));
  return target.kind == EntryKind::kPostOffice ? 0 : target.id();
}

ApiResult<std::string> LocationName(const Session& session, const DirectoryRecord& entry) {
  return NeighbourName(session, entry, entry.location);
}

ApiResult<std::string> ShortAddress(const Session& session, const DirectoryRecord& entry) {
  if (entry.is_alias()) return NeighbourName(session, entry, entry.address_link);
  KO_ASSIGN_OR_RETURN(std::string text, ReadTextField(entry.record, FieldTag::kAddressText));
  if (!text.empty()) return text;
  return LocationName(session, entry);
}

ApiResult<std::string> FullAddress(const Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(const std::string text, ReadTextField(entry.record, FieldTag::kAddressText));
  if (entry.is_alias() || entry.location == 0 || text.empty()) return ShortAddress(session, entry);
  KO_ASSIGN_OR_RETURN(const std::string location, LocationName(session, entry));
  return QuoteText(location) + ' ' + text;
}

ApiResult<std::string> RoutingText(const Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(std::string text, ShownEntryName(session, entry));
  KO_ASSIGN_OR_RETURN(const bool complete, NameIsAddress(entry));
  if (complete) return text;

  std::string post_office = session.PostOfficeName();
  if (!entry.IsLocal(session.PostOfficeId())) {
    KO_ASSIGN_OR_RETURN(post_office, LocationName(session, entry));
  }
  text.append(LoadStringA(StringId::kAt)).append(post_office);
  if (entry.kind != EntryKind::kUser || !entry.is_alias()) return text;
  KO_ASSIGN_OR_RETURN(const DirectoryRecord user, EndOfAliasChain(entry));
  KO_ASSIGN_OR_RETURN(const std::string user_name, ShownEntryName(session, user));
  return text + " (" + user_name + ')';
}

ApiResult<std::string> FormatQualifiedName(const Session& session, const DirectoryRecord& entry) {
  KO_ASSIGN_OR_RETURN(std::string text, ShownEntryName(session, entry));
  KO_ASSIGN_OR_RETURN(const RecordId user, AliasTarget(session, entry));
  if (user != 0) {
    KO_ASSIGN_OR_RETURN(const std::string user_name, NeighbourName(session, entry, user));
    text += " (" + user_name + ')';
  }
  KO_ASSIGN_OR_RETURN(const RecordId post_office, OwningPostOffice(session, entry));
  if (post_office == 0) return text;
  KO_ASSIGN_OR_RETURN(const std::string location, LocationName(session, entry));
  return text.append(LoadStringA(StringId::kAt)).append(location);
}

}  // namespace ko
