// Damages a record's pieces and blocks, then reads, changes and deletes the record. The input is a
// list of patches: two bytes for the place, one for the new content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/indexes/index_maintenance.h"
#include "store/pages/file_pages.h"
#include "store/pages/logical_space.h"
#include "support/record_fixture.h"

namespace ko::test {
namespace {

// Stores one record on the first input, then for each input overwrites some of its bytes, opens
// it, and reads, changes and deletes it. All of this happens inside a change that is never
// committed, even though Use commits the record itself. The record is not built again, so the next
// input relies on that change being dropped.
class RecordVictim {
 public:
  RecordVictim() {
    post_office_.text_settings().session_code_page = kCodePageAnsiLatin1;
    RequireStep(CreateKeyDefinition(
        post_office_, {kDirectoryFile, kEntriesByWideName},
        {.name = "Name",
         .record_types = {RecordType::kDirectoryEntry},
         .parts = {KeyPartDescription::WideText(FieldTag::kWideName, 9, FieldTag::kName)}}));
    StoreChange change = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
    RecordCursor record =
        RequireStep(CreateRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry));
    RequireStep(record.AppendAll({{FieldTag::kName, "Annabel"},
                                  {FieldTag::kHolder, 1},
                                  {FieldTag::kWideName, u"Annabel"},
                                  {FieldTag::kPassword, Bytes(5, 1)},
                                  {FieldTag::kHolder, 2},
                                  {FieldTag::kWideComments, u"\u0416uk"}}));
    start_ = record.offset();
    // Runs from the record's start to the end of the file's record space. It is measured after the
    // appends, so that it takes in what they added.
    size_ = record.file().pages().ends.record_space - start_;
    RequireStep(record.Commit());
    RequireStep(change.Commit());
    reference_ = record.reference();
  }

  void Attack(ByteView patches) {
    const StoreChange abandoned = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
    StoreFile& file = *post_office_.open_files().Find(kDirectoryFile);
    for (; patches.size() >= 3; patches = patches.subspan(3)) {
      // The remainder keeps each patch within the measured bytes: with a size_ of 300, place 700
      // falls 100 bytes after start_.
      RequireStep(WriteFileBytes(file, start_ + LoadU16(patches) % size_, patches.subspan(2, 1)));
    }
    Result<RecordCursor> record = OpenRecord(post_office_, reference_);
    if (record.ok()) Use(*record);
  }

 private:
  // Any status will do; the sanitizers and the limits on time and memory are the judges.
  static void Use(RecordCursor& record) {
    // Shorter than "Annabel" and the five-byte password, so that reading also meets a buffer too
    // small for the data.
    Bytes buffer(3);
    for (const FieldEntry& entry : record.Entries().value_or({})) {
      IgnoreFailure(record.DataSize(entry));
      IgnoreFailure(record.ReadData(entry, buffer));
      IgnoreFailure(record.UnicodeText(entry));
    }
    IgnoreFailure(record.AppendAll(FieldList(4, {FieldTag::kHolder, 3})));
    // The key definition names both kWideName and kName, so removing the one and setting the other
    // touches the index as well as the record.
    IgnoreFailure(record.Remove(FieldTag::kWideName));
    IgnoreFailure(record.Set(FieldTag::kName, "Bob"));
    IgnoreFailure(record.Commit());
    // Comes last, because the calls above need a record to work on.
    IgnoreFailure(record.Delete());
  }

  FakeClock clock_;
  RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle();
  RecordReference reference_;
  uint32_t start_ = 0;
  uint32_t size_ = 0;
};

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ko::test::RecordVictim victim;
  victim.Attack({data, size});
  return 0;
}
