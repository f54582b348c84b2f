// The text of a message as it is to be stored: the header part, the bytes of the items and the
// enclosures, and the recipient block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/api_error.h"
#include "messages/header/item_entry.h"
#include "messages/header/record_buffer.h"

namespace ko {

class Handle;
class MessageHeader;
class ProgressReport;
class StreamBase;

// It lays out a record of its own. So there is nothing to restore in the header afterwards, and
// nothing that a callback does to the header changes what is stored.
class OutgoingText {
 public:
  // `record` is a copy of the header's. Answers -12 when it could not be read back.
  static ApiResult<OutgoingText> LayOut(std::shared_ptr<MessageHeader> header, RecordBuffer record,
                                        size_t recipient_count);

  const RecordBuffer& record() const { return record_; }
  uint32_t length() const { return record_.fixed().total_length; }
  size_t piece_count() const { return pieces_.size(); }

  // The header of a new message learns this too, and the lengths.
  ApiError SetIdentity(uint32_t post_office_unique_id, uint32_t unique_id);

  // Each piece is a task of its own, on the handle `context`.
  ApiError WriteText(StreamBase& stream, ProgressReport& progress, Handle* context) const;

 private:
  // An item's stored form or an enclosure, with the position that its bytes have now.
  struct Piece {
    FieldId field;
    bool is_enclosure;
    ItemEntry entry;
  };

  OutgoingText(std::shared_ptr<MessageHeader> header, RecordBuffer record);

  ApiError PlacePieces();

  std::shared_ptr<MessageHeader> header_;
  RecordBuffer record_;
  std::vector<Piece> pieces_;
};

}  // namespace ko
