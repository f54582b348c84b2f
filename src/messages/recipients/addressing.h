// How the directory and the lists of folders, boards and mailing lists add their current item to a
// message, when their `Create` has a `RecipientEntryList` as its source.
//
// Each call writes the entry's fields and its delivery, all or nothing, and leaves the list given
// where it stood. Several calls become one through `MessageHeader::Change`. They answer -37 for a
// recipient that the message has, -2 for a full header, -41 for a name that is too long, and -60
// for a route that loops. Kinds are KO_RECIPIENT_ bits, and names are in the session's code page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/api_error.h"
#include "messages/header/tagged_field.h"

namespace ko {

class List;
class MessageHeader;
class RecordBuffer;
class Session;

// These two answer -1 for a kind that a person cannot have.

// A user, an alias, or any other entry with an address link.
ApiError AddDirectoryEntry(MessageHeader& header, uint32_t kind, List& directory);
// A name, as it was typed, that the directory's current post office is to make sense of.
ApiError AddRoutedName(MessageHeader& header, uint32_t kind, std::string_view name,
                       List& directory);

ApiError AddFolderRecipient(MessageHeader& header, List& folders);
ApiError AddBoardRecipient(MessageHeader& header, List& boards);

// The name of a public list, with its '#', of the kind KO_RECIPIENT_TO_LIST or
// KO_RECIPIENT_CC_LIST.
ApiError AddListName(MessageHeader& header, uint32_t kind, std::string_view name);
// A delivery without a name, for a local member of the list whose name was added last.
ApiError AddListMember(MessageHeader& header, uint32_t kind, List& directory);

// Whether the message has that entry, or an alias's target, as an unmarked To, Cc or blind name.
ApiResult<bool> ContainsDirectoryEntry(MessageHeader& header, List& directory);
// The same for a name with one of those first locations; an empty one stands for none.
ApiResult<bool> HasRecipient(MessageHeader& header, std::string_view name,
                             std::initializer_list<std::string_view> locations);
// Whether that is the first location of this name, or it is empty and the name has none.
ApiResult<bool> IsLocatedAt(const Session& session, const RecordBuffer& record, FieldId name,
                            std::string_view location);

}  // namespace ko
