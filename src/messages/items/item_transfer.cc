#include "messages/items/item_transfer.h"

#include <memory>

#include "core/session/session.h"
#include "core/streams/file_stream.h"
#include "messages/items/item.h"
#include "messages/items/page_descriptor.h"
#include "platform/file_names.h"

namespace ko {
namespace {

// Between an item and a file, either way.
template <typename Source, typename Destination>
ApiError PourAndClose(Source& source, Destination& destination) {
  constexpr size_t kPortion = size_t{64} * 1024;
  Bytes portion(kPortion);
  while (true) {
    const Transfer read = source.Read(portion);
    KO_RETURN_IF_ERROR(read);
    if (read.count == 0) return destination.Close();
    KO_RETURN_IF_ERROR(destination.Write(ByteView(portion).first(read.count)));
  }
}

// Whatever keeps the content from being read, an export answers -1.
class ExportedContent {
 public:
  explicit ExportedContent(Item& item) : item_(item) {}

  Transfer Read(MutableByteView buffer) {
    const Transfer read = item_.Read(buffer);
    return {read.count, IsOk(read) ? ApiError::kOk : ApiError::kFailed};
  }

 private:
  Item& item_;
};

FormatId ExportedFormat(ItemClass item_class) {
  switch (item_class) {
    case ItemClass::kText:
      return KO_FORMAT_TEXT;
    case ItemClass::kPageImage:
      return KO_FORMAT_PAGE_IMAGE;
    case ItemClass::kFaxImage:
      return KO_FORMAT_FAX;
    default:
      return KO_FORMAT_FILE;
  }
}

// Empty for an item whose stored descriptor is too short.
ApiResult<Bytes> ReadPageHeader(const ItemList& item) {
  constexpr uint16_t kPageFileVersion = 0x0100;
  constexpr uint32_t kPageFileMagic = 0x938E8190;
  KO_ASSIGN_OR_RETURN(const auto opened,
                      Item::Open(item, KO_FORMAT_PAGE_DESCRIPTOR, ItemMode::kRead));
  Bytes descriptor(kPageDescriptorSize);
  const Transfer read = opened->Read(descriptor);
  KO_RETURN_IF_ERROR(read);
  Bytes header;
  if (read.count != descriptor.size()) return header;
  ByteWriter writer(header);
  writer.U16(kPageFileVersion).U32(kPageFileMagic).U16(kPageDescriptorSize).Append(descriptor);
  return header;
}

// A disk that does not tell is given the benefit of the doubt: the writes will.
template <typename Room>
ApiError RequireDiskRoom(const Room& room, uint32_t size) {
  return room.ok() && *room < size ? ApiError::kShortWrite : ApiError::kOk;
}

}  // namespace

ApiError ExportItem(const ItemList& item, std::string_view path) {
  const FormatId format = ExportedFormat(item.Class());
  const ApiResult<std::unique_ptr<Item>> opened = Item::Open(item, format, ItemMode::kRead);
  const ApiResult<Bytes> header = format == KO_FORMAT_PAGE_IMAGE ? ReadPageHeader(item) : Bytes();
  if (!opened.ok() || !header.ok()) return ApiError::kFailed;

  FileStream file(item.header().session(), path);
  KO_RETURN_IF_ERROR(RequireDiskRoom(file.DiskFree(), item.TotalSize()));
  KO_RETURN_IF_ERROR(file.Create(kOpenSharedReadWrite));
  if (!header->empty()) KO_RETURN_IF_ERROR(file.Write(*header));
  ExportedContent content(**opened);
  return PourAndClose(content, file);
}

ApiError ImportItem(const ItemList& item, FormatId format, std::string_view path) {
  Session& session = item.header().session();
  FileStream file(session, path);
  KO_RETURN_IF_ERROR(file.Open(kOpenSharedRead));
  KO_ASSIGN_OR_RETURN(const uint32_t size, file.Size());
  KO_RETURN_IF_ERROR(RequireDiskRoom(qFileGetDiskFree(session.TempDirectory()), size));
  // Another stream of the session may have the file open, and have moved their common position.
  KO_RETURN_IF_ERROR(file.Seek(0, 0, SeekOrigin::kStart));

  KO_ASSIGN_OR_RETURN(const auto opened, Item::Open(item, format, ItemMode::kWrite));
  const ApiError error = PourAndClose(file, *opened);
  if (!IsOk(error)) IgnoreFailure(opened->Discard());  // the first failure is the one to tell
  return error;
}

}  // namespace ko
