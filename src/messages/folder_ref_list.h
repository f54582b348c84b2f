// The stored messages whose item data a new message shares in place of a copy. It does not hold
// them: one that all its holders delete is gone.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api_error.h"
#include "messages/header/message_header.h"

namespace ko {

class FolderRefList {
 public:
  // That of the header, made at first use.
  static FolderRefList& Of(MessageHeader& header);

  // Counts one more use of the message whose header this is. Answers -1 unless it is still in the
  // folder or on the board where it was listed.
  ApiError Create(MessageHeader& source);

 private:
  struct Reference {
    HeaderContext message;
    uint32_t use_count = 1;
  };

  std::vector<Reference> references_;
};

}  // namespace ko
