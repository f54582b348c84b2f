// Making and removing mailboxes. Each is a copy of the mailbox template under a key of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "postoffice/entry_kinds.h"
#include "store/record_ids.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

// Mailboxes are numbered from the one after this.
inline constexpr StoreFileId kMailboxBeforeFirst = StoreFileId::Mailbox(100);

// Makes a mailbox that has no owner yet, under the next number that no file has. A failure leaves
// no file, but may use up the number.
Result<StoreFileId> CreateMailboxFile(PostOffice& post_office);

// Gives a new mailbox its owner, without which nobody can log in to it, and its folders their ids.
Status InitializeMailboxFile(PostOffice& post_office, EntryKind kind, StoreFileId mailbox,
                             RecordId owner);

// Both of the above, and then enters the mailbox in the owner's directory entry. `mailbox` is set
// as soon as the file exists, for it stays after a later failure.
Status CreateLinkedMailbox(PostOffice& post_office, EntryKind kind, RecordId owner,
                           StoreFileId& mailbox);

// Drops one reference to the file if it is open, and removes all its generations. One that is still
// open anywhere answers 769.
Status RemoveStoreFiles(PostOffice& post_office, StoreFileId file);

// Whether a post-office directory holds any generation of the file.
Result<bool> StoreFileExists(std::string_view directory, StoreFileId file);

}  // namespace ko
