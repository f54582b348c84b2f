// The work files that hold the items of a message while it is being composed. They lie in the
// session's temporary directory and are never synced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/streams/file_stream.h"

namespace ko {

class MessageHeader;
class RecordBuffer;

// A stream over one work file, which stays for at least as long as the stream.
class ItemFile : public FileStream {
 public:
  // The header's file of that number, open for reading and writing. The first use creates it.
  static ApiResult<std::unique_ptr<ItemFile>> OpenOrCreate(MessageHeader& header, uint16_t number);
  ~ItemFile() override;

  StreamKind Kind() const override { return StreamKind::kItemFile; }

 private:
  ItemFile(MessageHeader& header, uint16_t number);

  std::shared_ptr<const std::string> claim_;
};

// Those of one header, which go with it.
class ItemFileSet {
 public:
  static ItemFileSet& Of(MessageHeader& header);

  bool Has(uint16_t number) const { return claims_.contains(number); }
  // Gives up the files that no item entry of the record names.
  void RemoveUnused(const RecordBuffer& record);

 private:
  friend class ItemFile;

  // A claim is a file's path. The last copy to go removes the file.
  std::map<uint16_t, std::shared_ptr<const std::string>> claims_;
};

}  // namespace ko
