// Writes the template pack and the version table from which post offices are created. The files of
// the pack are made through the store engine, so they follow the build's built-in key.
//
//   ko_make_template <empty work directory> <output directory>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"
#include "postoffice/creation/template_pack.h"
#include "postoffice/versions/version_table.h"
#include "schema.h"
#include "store/indexes/index_maintenance.h"
#include "store/post_office_handle.h"
#include "store/records/bootstrap.h"
#include "store/records/record_cursor.h"
#include "store/records/store_change.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// Runs on a file that has been bootstrapped but holds no schema records yet. The indexes and
// records are made inside one StoreChange, and an error on the way returns before its Commit.
Status FillStoreFile(PostOfficeHandle& store, const FileSchema& schema) {
  KO_ASSIGN_OR_RETURN(const auto file, StoreFileReference::Open(store, schema.file));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, schema.file));
  // System indexes are not built over existing records, so they come first.
  for (const SchemaIndex& index : schema.indexes) {
    KO_RETURN_IF_ERROR(CreateKeyDefinition(store, {schema.file, index.id}, index.description));
  }
  // With the indexes already defined, each record goes in under its fixed id. Every record is
  // committed by itself before the change that encloses them all.
  for (const SchemaRecord& fixed : schema.records) {
    KO_ASSIGN_OR_RETURN(auto record,
                        CreateRecord(store, schema.file, fixed.type, fixed.fields,
                                     {.user_flags = fixed.flags, .fixed_id = fixed.id}));
    KO_RETURN_IF_ERROR(record.Commit());
  }
  return change.Commit();
}

Status MakeStoreFile(const std::string& directory, const FileSchema& schema) {
  PostOfficeOpenBlock block;
  block.directory = directory;
  // The dictionary is made through a handle that is not full, and every later file through a full
  // one. The dictionary therefore has to come first in the schema list.
  block.flags.full_open = schema.file != kDictionaryFile;  // which a full handle needs
  KO_ASSIGN_OR_RETURN(const auto store, CreatePostOfficeHandle(block));
  KO_RETURN_IF_ERROR(BootstrapStoreFile(*store, schema.file));
  // Message text files stop after the bootstrap, since they have neither indexes nor records to
  // fill in.
  return schema.file.is_message_text() ? Status::kOk : FillStoreFile(*store, schema);
}

Result<Bytes> ReadImage(const std::string& path) {
  KO_ASSIGN_OR_RETURN(IoHandle file, IoOpenFile(path, kOpenSharedRead));
  KO_ASSIGN_OR_RETURN(const uint32_t size, IoFileSize(file));
  Bytes image(size);
  KO_RETURN_IF_ERROR(IoRead(file, image, 0));
  return image;
}

// Lays out the pack as a count, a table with one entry per file, then the images in table order.
// The images gather in their own buffer, because the table in front of them is still growing.
Result<Bytes> MakePack(const std::string& work_directory) {
  const std::vector<FileSchema> files = PostOfficeSchema();
  // The table's size follows from the number of files alone, so offsets can be written before any
  // image exists.
  const size_t table_size = kPackCountSize + files.size() * kPackEntrySize;
  Bytes pack;
  Bytes images;
  ByteWriter table(pack);
  table.U16(static_cast<uint16_t>(files.size()));
  for (const FileSchema& schema : files) {
    KO_RETURN_IF_ERROR(MakeStoreFile(work_directory, schema));
    // The store handle of MakeStoreFile has gone out of scope by now, so the image is read through
    // a separate file handle.
    const std::string path = BuildStoreFileName(work_directory, {schema.file});
    KO_ASSIGN_OR_RETURN(const Bytes image, ReadImage(path));
    // The offset counts from the start of the pack and is taken before this image is appended. If
    // the first image has 4096 bytes, the first entry holds table_size and the second table_size +
    // 4096.
    table.Padded(AsBytes(LastName(path)), kPackNameSize)
        .U32(schema.file.value())
        .U32(static_cast<uint32_t>(table_size + images.size()))
        .U32(static_cast<uint32_t>(image.size()));
    ByteWriter(images).Append(image);
  }
  table.Append(images);
  return pack;
}

Status WriteOutput(const std::string& directory, std::string_view name, ByteView content) {
  KO_ASSIGN_OR_RETURN(IoHandle file, IoCreateFile(JoinPath(directory, name), kOpenSharedWrite));
  KO_RETURN_IF_ERROR(IoWrite(file, content, 0));
  // Returning the status of the close lets a failure at that point fail the whole run.
  return IoCloseFile(file);
}

Status MakeTemplate(const std::string& work_directory, const std::string& output_directory) {
  KO_ASSIGN_OR_RETURN(const Bytes pack, MakePack(work_directory));
  KO_RETURN_IF_ERROR(WriteOutput(output_directory, kTemplatePackName, pack));
  return WriteOutput(output_directory, kVersionTableName, AsBytes(TemplateVersionTable()));
}

}  // namespace
}  // namespace ko

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: ko_make_template <empty work directory> <output directory>\n", stderr);
    return EXIT_FAILURE;
  }
  const ko::Status status = ko::MakeTemplate(argv[1], argv[2]);
  if (ko::IsOk(status)) return EXIT_SUCCESS;
  std::fprintf(stderr, "ko_make_template: status %u\n", static_cast<unsigned>(status));
  return EXIT_FAILURE;
}
