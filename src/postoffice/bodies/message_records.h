// A message is stored once for the whole post office. Its record in the message index lists its
// holders, and goes, with its text, when the last of them lets go. Each change locks the message
// index itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "postoffice/bodies/message_text.h"
#include "postoffice/bodies/text_space.h"
#include "store/records/record_cursor.h"
#include "store/status.h"

namespace ko {

class PostOffice;

// The directory entry of a mailbox's owner.
using HolderId = RecordId;

// The bit of FieldTag::kTextKind for the form in which this library writes and reads texts.
inline constexpr uint32_t kOwnTextKind = 0x1;

// In a message record's flags word: its text is written and its entries are filed.
inline constexpr uint32_t kMessageCompleteFlags = 0x300;
// In a message record's flags word: records that depend on it are deleted with it.
inline constexpr uint32_t kHasDependentsFlag = 0x800;

// Reserves a range for the cursor's text length, makes the record, and fills in the cursor.
// `fields` are further entries, holders above all. A kUniqueId or kMessageUniqueId among them keeps
// the identity of a message that is being copied.
Status CreateMessageRecord(PostOffice& post_office, MessageTextCursor& cursor,
                           const FieldList& fields = {});

// As of the last lock or refresh of the message index; 33481 when there is none.
Result<RecordCursor> FindMessageRecord(PostOffice& post_office, MessageNumber number);

// Where the text of a message record lies.
struct MessagePlace {
  StoreFileId text_file;
  TextRange range;
};
Result<MessagePlace> ReadMessagePlace(const RecordCursor& message);
// Makes the cursor ready to read the text of that message record, which then needs no look-up. The
// first values of up to eight `more` tags come into `more_values`, from the same walk.
Status LoadTextCursor(const RecordCursor& message, MessageTextCursor& cursor,
                      std::span<const FieldTag> more = {}, std::span<uint32_t> more_values = {});

// An entry may hold a message more than once. An empty list answers 33404.
Status AddMessageHolders(PostOffice& post_office, MessageNumber number,
                         std::span<const HolderId> holders);

// Gives up one hold of `holder`, or answers 33472 when it has none. With or without a holder, the
// message is then deleted if nobody holds it.
Status RemoveMessageHolder(PostOffice& post_office, MessageNumber number,
                           std::optional<HolderId> holder);

// Deletes the records that are listed under this key. The message index must be locked.
Status DeleteDependentRecords(PostOffice& post_office, uint32_t origin_id, uint32_t message_id,
                              uint32_t dependent_key);

}  // namespace ko
