// Store files that hold records and indexes, in a temporary directory: the five files of a post
// office as the bootstrap leaves them, without the schema of a real one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "store/records/attribute_definition.h"
#include "store/records/record_cursor.h"
#include "store/records/store_change.h"
#include "support/store_fixture.h"

namespace ko::test {

// On the real clock and file system. The dictionary has its index of field definitions.
class RecordDirectory : public StoreDirectory {
 public:
  RecordDirectory();

  // A new full handle that has the directory and the message index open.
  PostOfficeHandle& OpenHandle(PostOfficeOpenBlock block = {});
};

// Copies the mailbox template for a user and leaves the copy closed.
StoreFileId CreateMailbox(PostOfficeHandle& post_office, uint32_t number,
                          std::string_view password = {});

// Creates and commits a record, in a bracket of its own or within the caller's.
RecordReference AddRecord(PostOfficeHandle& post_office, StoreFileId file, RecordType type,
                          const FieldList& fields = {}, NewRecordOptions options = {});

// Gives a custom tag its definition in the dictionary.
void DefineField(PostOfficeHandle& post_office, FieldTag tag, AttributeDefinition definition);

// Such a directory and a handle on it, on a fake clock and a file system that takes faults.
class RecordTest : public testing::Test {
 protected:
  // Each of these works on the directory file, and has to succeed.
  StoreChange BeginChange() {
    return RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
  }
  RecordReference AddEntry(const FieldList& fields = {}, NewRecordOptions options = {}) {
    return AddRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry, fields, options);
  }
  RecordCursor Open(RecordReference record) {
    return RequireStep(OpenRecord(post_office_, record));
  }

  FakeClock clock_;
  FaultyFileSystem faults_;
  RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle();
};

}  // namespace ko::test
