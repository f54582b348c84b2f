/*
 * Adds one recipient to a message header, mostly from the item on which a directory or list
 * stands. What is given is tested before anything is written, so a refusal leaves the header as it
 * was. Within header.Change the text goes in first, because the delivery added after it refers to
 * the id of the name field. AddListName writes text without a delivery and AddListMember a
 * delivery without text, so they belong together in that order.
 */
#include "messages/recipients/addressing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/lists/list.h"
#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/values/name_text.h"
#include "ko/directory_attributes.h"
#include "ko/message_attributes.h"
#include "messages/header/header_entry_list.h"
#include "messages/recipients/entry_writer.h"
#include "messages/recipients/recipient_list.h"

namespace ko {
namespace {

// A directory's ids mean something only in its own post office.
ApiError CheckIsOfOwnPostOffice(MessageHeader& header, const List& directory) {
  KO_ASSIGN_OR_RETURN(const bool same, IsSamePostOffice(header.session(), directory.GetSession()));
  return same ? ApiError::kOk : ApiError::kFailed;
}

// A folder is one of the sender's own mailbox. A board is one that the list's login may see, so it
// is taken from the message's own session alone.
ApiError CheckIsOwnPlace(MessageHeader& header, FieldType type, const List& places) {
  const Session& session = header.session();
  if (type == FieldType::kBoard) {
    // Compares the session objects themselves, so a board list opened by another session is
    // refused even if the login is the same.
    return &places.GetSession() == &session ? ApiError::kOk : ApiError::kFailed;
  }
  KO_ASSIGN_OR_RETURN(const bool own, IsOwnMailboxList(session, places));
  return own ? ApiError::kOk : ApiError::kFailed;
}

// How a directory entry is written in a header.
struct DirectoryAddress {
  std::string name;  // for an alias, that of its target
  std::vector<DirectoryEntryFacts> locations;
  std::string alias;
};

// A user U linked to P and on to Q gives the name U and the locations P, Q. For an alias the chain
// starts at its target, and only the alias field keeps the alias's own name.
ApiResult<DirectoryAddress> AddressOfCurrentEntry(List& directory) {
  KO_ASSIGN_OR_RETURN(DirectoryEntryFacts entry,
                      ReadDirectoryEntry(directory, directory.Current()));
  DirectoryAddress address;
  if (entry.Is(KO_ENTRY_HAS_ADDRESS_LINK)) {
    address.alias = std::move(entry.name);
    // Reads the alias itself, on which the directory still stands because ReadDirectoryEntry
    // restores the position.
    KO_ASSIGN_OR_RETURN(const RecordId target, directory.GetNumber(KO_ATTR_ALIAS_TARGET));
    // Callers know every entry that cannot be written by this code.
    if (target == 0) return ApiError::kHeaderFull;
    KO_ASSIGN_OR_RETURN(address.locations, FollowLinks(directory, target, KO_ATTR_LOCATION));
  } else {
    KO_ASSIGN_OR_RETURN(address.locations,
                        FollowLinks(directory, std::move(entry), KO_ATTR_LOCATION));
  }
  // The chain holds at least the entry it started from, so front() is there. Its name has to be
  // moved out before the erase drops it.
  address.name = std::move(address.locations.front().name);
  address.locations.erase(address.locations.begin());
  return address;
}

// Only the first location counts, so the same name with a different onward route is still a
// duplicate.
ApiResult<bool> HasAddress(MessageHeader& header, const DirectoryAddress& address) {
  if (!address.locations.empty()) {
    return HasRecipient(header, address.name, {address.locations.front().name});
  }
  // So a local user stands in a message whose sender is elsewhere.
  return HasRecipient(header, address.name, {{}, header.session().PostOfficeName()});
}

ApiError RefuseIfHeld(const ApiResult<bool>& held) {
  KO_RETURN_IF_ERROR(held);
  return *held ? ApiError::kDuplicate : ApiError::kOk;
}

// Locations are read as the unbroken run right after a name, so the comment has to follow them.
ApiError WriteAddressGroup(EntryWriter& writer, const DirectoryAddress& address) {
  KO_RETURN_IF_ERROR(writer.AppendLocations(address.locations));
  if (!address.locations.empty()) KO_RETURN_IF_ERROR(writer.AddOwnHopToSender());
  // none_of is true for an empty route, so a local user gets our post office as his location when
  // the sender is remote. The step still works after AddOwnHopToSender: it looks at the sender's
  // first location, and for a sender who had none that is now our own.
  if (std::ranges::none_of(address.locations, [](const DirectoryEntryFacts& location) {
        return location.Is(KO_ENTRY_IS_POST_OFFICE);
      })) {
    KO_RETURN_IF_ERROR(writer.AppendOwnHopIfSenderIsRemote());
  }
  if (address.alias.empty()) return ApiError::kOk;
  return writer.AppendEntryText(FieldType::kComment, address.alias);
}

ApiError AddPlaceRecipient(MessageHeader& header, FieldType type, List& places) {
  KO_RETURN_IF_ERROR(CheckIsOwnPlace(header, type, places));
  KO_ASSIGN_OR_RETURN(const std::string name, places.GetText(KO_ATTR_NAME));
  return header.Change([&](RecordBuffer& record) -> ApiError {
    KO_ASSIGN_OR_RETURN(const FieldId entry, AppendText(header.session(), record, type, name));
    return header.DeliveryList().Add(places, type, entry);
  });
}

}  // namespace

ApiError AddDirectoryEntry(MessageHeader& header, uint32_t kind, List& directory) {
  KO_ASSIGN_OR_RETURN(const FieldType type, PersonNameType(kind));
  KO_RETURN_IF_ERROR(CheckIsOfOwnPostOffice(header, directory));
  KO_ASSIGN_OR_RETURN(const DirectoryAddress address, AddressOfCurrentEntry(directory));
  KO_RETURN_IF_ERROR(RefuseIfHeld(HasAddress(header, address)));
  return header.Change([&](RecordBuffer& record) -> ApiError {
    KO_ASSIGN_OR_RETURN(auto writer,
                        EntryWriter::Start(header.session(), record, type, address.name));
    KO_RETURN_IF_ERROR(WriteAddressGroup(writer, address));
    return header.DeliveryList().Add(directory, type, writer.entry());
  });
}

ApiError AddRoutedName(MessageHeader& header, uint32_t kind, std::string_view name,
                       List& directory) {
  KO_ASSIGN_OR_RETURN(const FieldType type, PersonNameType(kind));
  KO_RETURN_IF_ERROR(CheckIsOfOwnPostOffice(header, directory));
  // Unlike a user's chain, this one consists of locations from its first entry on: standing on P,
  // whose next hop is Q, the name gets P, Q.
  KO_ASSIGN_OR_RETURN(const auto route,
                      FollowLinks(directory, directory.Current(), KO_ATTR_NEXT_HOP));
  const std::string display_name = FormatDisplayName(name);
  KO_RETURN_IF_ERROR(RefuseIfHeld(HasRecipient(header, display_name, {route.front().name})));
  return header.Change([&](RecordBuffer& record) -> ApiError {
    KO_ASSIGN_OR_RETURN(auto writer,
                        EntryWriter::Start(header.session(), record, type, display_name));
    KO_RETURN_IF_ERROR(writer.AppendLocations(route));
    KO_RETURN_IF_ERROR(writer.AddOwnHopToSender());
    if (kMarkedTypes.Contains(type)) {
      KO_RETURN_IF_ERROR(record.AppendField(FieldType::kPendingMarker, {}));
    }
    return header.DeliveryList().Add(directory, type, writer.entry());
  });
}

ApiError AddFolderRecipient(MessageHeader& header, List& folders) {
  if (header.DeliveryList().HoldsFolder(folders.Current())) return ApiError::kDuplicate;
  return AddPlaceRecipient(header, FieldType::kFolder, folders);
}

ApiError AddBoardRecipient(MessageHeader& header, List& boards) {
  if (header.DeliveryList().HoldsBoard(boards.Current())) return ApiError::kDuplicate;
  return AddPlaceRecipient(header, FieldType::kBoard, boards);
}

ApiError AddListName(MessageHeader& header, uint32_t kind, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const FieldType type, PersonNameType(kind));
  Session& session = header.session();
  return header.Change([&](RecordBuffer& record) -> ApiError {
    // Looks through all of kListTypes and not just the type asked for, so a list already named
    // under another list kind is refused too.
    KO_ASSIGN_OR_RETURN(
        const TaggedField* held,
        HeaderText(session, record).FindFieldByText(record.fields(), kListTypes, name));
    if (held != nullptr) return ApiError::kDuplicate;
    KO_ASSIGN_OR_RETURN(auto writer, EntryWriter::Start(session, record, type, name));
    return writer.AppendOwnHopIfSenderIsRemote();
  });
}

// The delivery gets the id of the last list name in the record, so a list's members have to be
// added before the next list is named: #a, its members, then #b and its members. No field is
// written here.
ApiError AddListMember(MessageHeader& header, uint32_t kind, List& directory) {
  KO_ASSIGN_OR_RETURN(const FieldType type, PersonNameType(kind));
  KO_RETURN_IF_ERROR(CheckIsOfOwnPostOffice(header, directory));
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, header.Record());
  return header.DeliveryList().Add(directory, type, IdOf(record->FindLastField(kListTypes)));
}

// An alias and its target get the same answer, because both are reduced to the target's name and
// locations. The alias text is not compared.
ApiResult<bool> ContainsDirectoryEntry(MessageHeader& header, List& directory) {
  KO_RETURN_IF_ERROR(CheckIsOfOwnPostOffice(header, directory));
  KO_ASSIGN_OR_RETURN(const DirectoryAddress address, AddressOfCurrentEntry(directory));
  return HasAddress(header, address);
}

// One name at two places means two recipients, so the search goes on past a namesake that does not
// fit. With U at P and then U at Q in the header, asking for U at Q fails on the first and
// succeeds on the second.
ApiResult<bool> HasRecipient(MessageHeader& header, std::string_view name,
                             std::initializer_list<std::string_view> locations) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, header.Record());
  const HeaderText text(header.session(), *record);
  for (FieldSpan rest = record->fields();;) {
    KO_ASSIGN_OR_RETURN(const TaggedField* namesake,
                        text.FindFieldByText(rest, kUnmarkedTypes, name));
    if (namesake == nullptr) return false;
    for (const std::string_view location : locations) {
      KO_ASSIGN_OR_RETURN(const bool there,
                          IsLocatedAt(header.session(), *record, namesake->id, location));
      if (there) return true;
    }
    // Without this step the same namesake would be found again without end.
    rest = record->FieldsAfter(namesake->id);
  }
}

ApiResult<bool> IsLocatedAt(const Session& session, const RecordBuffer& record, FieldId name,
                            std::string_view location) {
  const FieldSpan locations = record.RunAfter(name, FieldType::kLocation);
  // With either side empty there is nothing to compare: both empty is a match, one alone is not.
  // This also keeps front() off an empty run.
  if (locations.empty() || location.empty()) return locations.empty() && location.empty();
  return HeaderText(session, record).CompareFieldText(locations.front(), location);
}

}  // namespace ko
