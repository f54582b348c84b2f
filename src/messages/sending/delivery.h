// Takes one stored message to all its places: who must hold it, and which entries they get.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/api_error.h"
#include "core/lists/message_entry.h"
#include "messages/recipients/recipient_list.h"
#include "store/records/field.h"

namespace ko {

class ProgressReport;
class ReservedMessage;
class Session;
class SyncWorkers;

// What the entries are made from.
struct Parcel {
  MessageEntryFields fields;  // Without flags. The extra flags are for the sender's folders alone.
  uint32_t text_length = 0;
  uint32_t priority = 0;
  bool receipt_requested = false;
  bool unread_in_folders = false;
};

class Delivery {
 public:
  // Only reads. Answers -61 when nobody would hold the message.
  static ApiResult<Delivery> Plan(Session& session, std::span<const RecipientEntry> nodes);

  // For the message's record. A mailbox holds the message once, however many entries it gets.
  const FieldList& HolderFields() const { return holder_fields_; }

  // Tries every place, each under a lock of its own. Answers -50 unless all got their entry.
  ApiError Deliver(const Parcel& parcel, ProgressReport& progress);
  // Takes back the holds of all who certainly have no entry: before `Deliver`, that is everyone.
  void ReleaseUnfiled(ReservedMessage& message) const;

  // The last entry that was made in a folder of the sender's, or 0.
  RecordId filed_copy() const { return filed_copy_; }
  void CountTraffic(uint32_t message_size) const;

 private:
  struct Place {
    RecipientEntry node;
    RecordId owner;
    RecordId folder;
  };
  struct Mailbox {
    uint32_t place_count = 0;
    bool holds = false;
    bool may_have_entry = false;
  };

  explicit Delivery(Session& session);

  ApiResult<Place> PlaceOf(const RecipientEntry& node) const;
  ApiError AddPlace(const Place& place);
  ApiError BuildHolderFields(RecordId owner, Mailbox& mailbox);
  uint16_t FlagsFor(const Place& place, const Parcel& parcel) const;
  FilingInFlight StartFiling(const Place& place, const Parcel& parcel, SyncWorkers& workers) const;
  bool NoteFiling(const Place& place, const Filing& filing);
  bool FileForPostOffice(const Parcel& parcel);

  Session* session_;
  RecordId sender_;
  std::vector<Place> places_;
  std::map<RecordId, Mailbox> mailboxes_;  // by owner
  // The post office holds the message, and gets an entry, for those who cannot take it as it is.
  Mailbox post_office_;
  FieldList holder_fields_;
  RecordId filed_copy_ = 0;
};

}  // namespace ko
