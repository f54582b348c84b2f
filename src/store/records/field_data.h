// The data behind an entry's value, and the way between its stored form and the caller's.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/records/attribute_definition.h"
#include "store/records/field.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// Whether the session's code page is known and differs from the store's.
bool IsTextConverted(const PostOfficeHandle& post_office);

// A text in the session's code page as the store keeps it.
Result<Bytes> ToStoreCodePage(const PostOfficeHandle& post_office, ByteView text);

// The data as stored: a text in the store's code page, a number as its four bytes, the entries of a
// sub-record. Only Unicode is decompressed. An empty field gives no bytes.
Result<Bytes> ReadFieldData(StoreFile& file, uint32_t value, AttributeDefinition definition);
Result<uint32_t> GetFieldDataSize(StoreFile& file, uint32_t value, AttributeDefinition definition);

// A block's text in another code page; 33376 for a field that is no block.
Result<Bytes> ReadConvertedText(StoreFile& file, uint32_t value, AttributeDefinition definition,
                                uint16_t code_page);

// The value that an entry takes for `data`: the number itself, or the offset of a new block.
Result<uint32_t> StoreFieldData(StoreFile& file, const FieldData& data,
                                AttributeDefinition definition);

}  // namespace ko
