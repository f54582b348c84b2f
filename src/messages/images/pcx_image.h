// A stored fax as a standard PCX image, converted as it is read. Bytes that make no sense end the
// image, and are no failure.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "messages/images/pcx_reader.h"

namespace ko {

class PcxImage {
 public:
  static constexpr size_t kBlockSize = 4096;

  explicit PcxImage(std::unique_ptr<ItemStream> stored) : reader_(std::move(stored)) {}

  // Reads the stored header, the first time. Answers -1 when there is none that makes sense.
  ApiError Prepare();
  // Nothing until it has been prepared.
  const std::optional<PcxLayout>& layout() const { return layout_; }

  // These answer how many bytes they have given: 0 at the end, and for a buffer that is too small,
  // which consumes nothing.

  // Only once.
  size_t ReadHeader(MutableByteView buffer);
  // The PCX file: the header unless it has been read, then blocks of which only the last is short.
  size_t ReadBlock(MutableByteView buffer);
  // After the header: the pixels of the next stored row, which is never doubled.
  size_t ReadRow(MutableByteView buffer);
  // After the header: the next stored bytes as they are.
  size_t ReadStored(MutableByteView buffer) { return reader_.Read(buffer); }

  // In the stored bytes. Rows that wait to fill a block are still given after a seek.
  ApiError Seek(uint32_t position);
  uint32_t Tell() const { return reader_.Tell(); }
  // The header is due again.
  ApiError Rewind();
  // Nothing more is due until a seek.
  void SkipToEnd();

  // Whether the end was a failed read.
  ApiError status() const { return reader_.status(); }

 private:
  void EncodeNextRow();

  PcxReader reader_;
  std::optional<PcxLayout> layout_;
  bool header_given_ = false;
  bool ended_ = false;
  Bytes waiting_;  // the code of the rows that have been read and not yet given
};

}  // namespace ko
