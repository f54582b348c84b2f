// What an empty post office holds: the indexes and the fixed records of each of its files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/indexes/index_description.h"
#include "store/record_ids.h"
#include "store/records/field.h"
#include "store/store_file_id.h"

namespace ko {

struct SchemaIndex {
  RecordId id;
  IndexDescription description;
};

struct SchemaRecord {
  RecordId id;
  RecordType type;
  FieldList fields;
  uint32_t flags = 0;
};

// Beyond what BootstrapStoreFile gives every file.
struct FileSchema {
  StoreFileId file;
  std::vector<SchemaIndex> indexes = {};
  std::vector<SchemaRecord> records = {};
};

// In the order of the pack, which starts with the dictionary.
std::vector<FileSchema> PostOfficeSchema();

// The text of the version table that goes with the pack. It refuses nobody.
std::string_view TemplateVersionTable();

}  // namespace ko
