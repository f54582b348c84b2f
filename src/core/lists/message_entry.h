// Entering a stored message into a folder of somebody's mailbox.
#pragma once

#include <cstdint>
#include <optional>

#include "core/api_error.h"
#include "core/lists/folder_totals.h"
#include "platform/bytes.h"
#include "store/record_ids.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"

namespace ko {

class Session;
class SyncWorkers;

// What an entry says of its message.
struct MessageEntryFields {
  uint32_t message_number = 0;
  uint32_t size = 0;
  uint16_t flags = 0;  // KO_MESSAGE_ bits
  uint32_t post_office_unique_id = 0;
  uint32_t unique_id = 0;
  uint32_t conversation_format = 0;  // Stored only beside an id.
  Bytes conversation_id = {};
  RecordId origin_folder = 0;
  uint32_t extra_flags = 0;  // KO_EXTRA_ bits
};

struct [[nodiscard]] Filing {
  // Not 0 when the entry is on disk, which it can be beside an error: that of the containers.
  RecordId entry = 0;
  ApiError error = ApiError::kOk;
  // Also true after a commit that failed. While it is, the owner must remain a holder of the
  // message.
  bool may_be_on_disk = false;
};

// Makes the entry and counts it in the folder's totals, both or neither. `owner` is the directory
// entry whose mailbox it is, and already holds the message. An owner or a folder that has been
// deleted answers -1, and so does an owner who has given up his mailbox since it was named.
Filing AddMessageEntry(Session& session, RecordId owner, RecordId folder,
                       const MessageEntryFields& fields);

// An entry that is written, and whose mailbox syncs on one of the workers while the caller goes on.
// The mailbox stays locked until its sync is done, and nothing may use it until the filing is
// finished; the destructor finishes it, whatever that answers.
class [[nodiscard]] FilingInFlight {
 public:
  FilingInFlight(FilingInFlight&&) noexcept = default;
  FilingInFlight& operator=(FilingInFlight&&) = delete;
  ~FilingInFlight();

  // Waits for the sync, and answers as AddMessageEntry would have. Once.
  Filing Finish();

 private:
  friend FilingInFlight StartMessageEntry(Session& session, RecordId owner, RecordId folder,
                                          const MessageEntryFields& fields, SyncWorkers& workers);
  struct Written {
    StoreFileReference mailbox;
    CommitInFlight commit;
    uint32_t sequence = 0;
    std::optional<FolderTotals> totals_to_mirror;
  };

  explicit FilingInFlight(Filing failed) : filing_(failed) {}
  FilingInFlight(Session& session, RecordId owner, RecordId folder, RecordId entry,
                 Written written);

  Session* session_ = nullptr;
  RecordId owner_ = 0;
  RecordId folder_ = 0;
  Filing filing_;
  std::optional<Written> written_;  // none once finished, or when nothing was written
};

// AddMessageEntry, with the mailbox's sync beside the caller.
FilingInFlight StartMessageEntry(Session& session, RecordId owner, RecordId folder,
                                 const MessageEntryFields& fields, SyncWorkers& workers);

// The same into the inbox of the own post office, unread and without an origin.
Filing AddMessageToBoard(Session& session, MessageEntryFields fields);

// Notes the board in the message's record. The first such note also files the message for the own
// post office, unless that holds it already.
ApiError PostMessageToBoard(Session& session, RecordId board, uint32_t message_number);

}  // namespace ko
