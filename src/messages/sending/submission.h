// What all the ways of sending and storing a message have in common.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api_error.h"
#include "messages/recipients/recipient_list.h"

namespace ko {

class Message;

// What becomes of KO_HEADER_UNSENT.
enum class UnsentMark : uint8_t { kClear, kSet, kKeep };

struct Submission {
  std::vector<RecipientEntry> nodes = {};
  UnsentMark unsent = UnsentMark::kClear;
  RecordId origin_folder = 0;
  uint32_t extra_flags = 0;  // KO_EXTRA_ bits, for the entries in the sender's folders
  bool unread_in_folders = false;
};

// Dates the message, stores it once and files it for every node. The order is what keeps mail safe:
// no entry is on disk before the text, and no text before the record that lists its holders.
ApiError Submit(Message& message, const Submission& submission);

}  // namespace ko
