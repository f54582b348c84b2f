// The read marks of a message in a folder, and the receipt that it may ask for. Each change is made
// whole or not at all, and of several sessions only one comes to send the receipt.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class Message;
class Session;

// In a delegate's session both also change the mark that tells of his reading. The first sends a
// pending receipt.
ApiError MarkEntryRead(Message& message);
ApiError MarkEntryUnread(Message& message);

// What making a copy of a message means for its marks: as much as reading it, if the session sends
// receipts of its own accord.
class CopyMarks {
 public:
  // `flags` are the KO_MESSAGE_ bits of the source.
  static CopyMarks ForMove(uint16_t flags);
  static CopyMarks ForCopy(uint16_t flags, Session& session);

  // For the new entry.
  uint16_t flags() const { return flags_; }
  // To be called once that is filed, and no lock is held.
  void SendReceiptIfDue(Message& source) const;

 private:
  uint16_t flags_ = 0;
  bool receipt_is_due_ = false;
};

}  // namespace ko
