// Writes one new entry at the end of a header: a name, then its locations, comment and marker.
// It undoes nothing, so use it within `MessageHeader::Change`. Texts are in the session's code
// page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/api_error.h"
#include "messages/header/tagged_field.h"
#include "messages/recipients/directory_route.h"

namespace ko {

class RecordBuffer;

// The type of a person's name. Answers -1 unless the kind is exactly one that a person can have.
ApiResult<FieldType> PersonNameType(uint32_t kind);

class EntryWriter {
 public:
  static ApiResult<EntryWriter> Start(Session& session, RecordBuffer& record, FieldType type,
                                      std::string_view name);

  FieldId entry() const { return entry_; }

  ApiError AppendEntryText(FieldType type, std::string_view text);
  ApiError AppendLocations(std::span<const DirectoryEntryFacts> route);
  // In a message from elsewhere, a name without a location would be taken for the sender's
  // neighbour.
  ApiError AppendOwnHopIfSenderIsRemote();
  // Tells those at other post offices the way back to the sender.
  ApiError AddOwnHopToSender();

 private:
  EntryWriter(Session& session, RecordBuffer& record, FieldId entry)
      : session_(session), record_(record), entry_(entry) {}

  Session& session_;
  RecordBuffer& record_;
  FieldId entry_;
};

}  // namespace ko
