/*
 * Manages the work files of a message's items, one for each file number. The header holds an
 * ItemFileSet, made on first use, which maps each number to a shared path whose last holder
 * removes the file. An open ItemFile shares that claim, so RemoveUnused can drop a number while a
 * stream still uses the file.
 */
#include "messages/items/item_file.h"

#include <algorithm>

#include "messages/header/item_entry.h"
#include "messages/header/message_header.h"
#include "platform/file_names.h"

namespace ko {
namespace {

std::shared_ptr<const std::string> ClaimWorkFile(const std::string& path) {
  return {new std::string(path), [](const std::string* claimed) {
            IgnoreFailure(qFileRemove(*claimed));  // it goes with the temporary directory then
            delete claimed;
          }};
}

}  // namespace

ItemFile::ItemFile(MessageHeader& header, uint16_t number)
    : FileStream(header.session(), header.identity(), number, FileLocation::kTempDirectory) {}

// An open file cannot be removed. Those who have written have asked Close themselves.
ItemFile::~ItemFile() { IgnoreFailure(FileStream::Close()); }

ApiResult<std::unique_ptr<ItemFile>> ItemFile::OpenOrCreate(MessageHeader& header,
                                                            uint16_t number) {
  ItemFileSet& files = ItemFileSet::Of(header);
  std::unique_ptr<ItemFile> file(new ItemFile(header, number));
  if (files.Has(number)) {
    KO_RETURN_IF_ERROR(file->Open(kOpenSharedReadWrite));
  } else {
    KO_RETURN_IF_ERROR(file->Create(kOpenSharedReadWrite));
    // The claim is entered only after Create has succeeded, so a failed creation leaves the number
    // free.
    files.claims_[number] = ClaimWorkFile(file->Path());
  }
  // As a member, the claim is released after the destructor's body has closed the file, which
  // removal depends on.
  file->claim_ = files.claims_[number];
  return file;
}

ItemFileSet& ItemFileSet::Of(MessageHeader& header) {
  std::shared_ptr<ItemFileSet>& files = header.item_files();
  if (files == nullptr) files = std::make_shared<ItemFileSet>();
  return *files;
}

void ItemFileSet::RemoveUnused(const RecordBuffer& record) {
  std::erase_if(claims_, [&record](const auto& claim) {
    return std::ranges::none_of(record.fields(), [&claim](const TaggedField& field) {
      return field.type == FieldType::kItemEntry &&
             ItemEntry::Parse(field).file_number == claim.first;
    });
  });
}

}  // namespace ko
