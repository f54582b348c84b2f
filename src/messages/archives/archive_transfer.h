// Copying messages into an archive and out of it. Both report their progress on `list`.
#pragma once

#include "core/api_error.h"
#include "messages/archives/archive_contents.h"

namespace ko {

class Message;
class MessageHeader;

// Appends the stored message as its reader may see it, and answers where it now lies. Success means
// that all of it is on disk; after a failure the file is cut back to what it was.
//
// Answers -47 when the file does not end with its last message, -3 when there is no room, -1 for a
// message that is not stored or is cut short, and as `ArchiveFile::OpenForAppending` does.
ApiResult<ArchivePosition> AppendToArchive(Message& list, ArchiveContents& archive,
                                           MessageHeader& source);

// Stores the list's current message in the post office again, under the identity that it had, and
// files it as read. The destination must list a folder of the user's own mailbox (else -1), and
// then stands on the new entry. A message that could not be read whole answers -12.
ApiError FileFromArchive(Message& list, Message& destination);

}  // namespace ko
