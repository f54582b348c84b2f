#include "postoffice/creation/template_pack.h"

#include <algorithm>
#include <array>

#include "platform/path.h"
#include "store/pages/file_keys.h"

namespace ko {
namespace {

constexpr uint32_t kUnpackChunkSize = 64 * kPageSize;

Status ReadFromPack(IoHandle& pack, MutableByteView buffer, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(const size_t count, IoRead(pack, buffer, offset));
  return count == buffer.size() ? Status::kOk : Status::kShortTransfer;
}

// Refuses the separators of every platform, since a pack travels between them.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

Result<PackEntry> ReadPackEntry(ByteReader& table, uint32_t pack_size) {
  const PackEntry entry{.name = std::string(UpToNul(AsText(table.Take(kPackNameSize)))),
                        .file = StoreFileId(table.U32()),
                        .offset = table.U32(),
                        .length = table.U32()};
  if (entry.name.size() == kPackNameSize || !IsPlainFileName(entry.name)) return Status::kBadPath;
  if (!FitsWithin(entry.offset, entry.length, pack_size)) return Status::kShortTransfer;
  if (!entry.file.is_null() && entry.length < kFirstPageOffset) return Status::kShortTransfer;
  return entry;
}

Result<std::vector<PackEntry>> ReadPackTable(IoHandle& pack) {
  KO_ASSIGN_OR_RETURN(const uint32_t pack_size, IoFileSize(pack));
  std::array<uint8_t, kPackCountSize> count{};
  KO_RETURN_IF_ERROR(ReadFromPack(pack, count, 0));
  Bytes table(size_t{LoadU16(count)} * kPackEntrySize);
  KO_RETURN_IF_ERROR(ReadFromPack(pack, table, kPackCountSize));

  std::vector<PackEntry> entries;
  for (ByteReader reader(table); !reader.AtEnd();) {
    KO_ASSIGN_OR_RETURN(entries.emplace_back(), ReadPackEntry(reader, pack_size));
  }
  return entries;
}

// The default states leave the bytes as they are.
struct Rekeying {
  CipherState from;
  CipherState to;
};

// Copies the image from `position` on. Check values cover the plain bytes, and so stay valid.
Status CopyPackData(IoHandle& pack, const PackEntry& entry, uint32_t position, IoHandle& target,
                    const Rekeying& keys) {
  Bytes chunk;
  while (position < entry.length) {
    const uint32_t size = std::min(kUnpackChunkSize, entry.length - position);
    chunk.resize(size);
    KO_RETURN_IF_ERROR(ReadFromPack(pack, chunk, entry.offset + position));
    DecryptBuffer(keys.from, chunk, position);
    EncryptBuffer(keys.to, chunk, position);
    const Status written = IoWrite(target, chunk, position);
    KO_RETURN_IF_ERROR(written == Status::kShortWrite ? Status::kShortTransfer : written);
    position += size;
  }
  return Status::kOk;
}

}  // namespace

Result<TemplatePack> TemplatePack::Open(std::string_view template_directory) {
  Result<IoHandle> pack =
      IoOpenFile(JoinPath(template_directory, kTemplatePackName), kOpenSharedRead);
  if (pack.status() == Status::kFileNotFound) return Status::kBadPath;
  KO_RETURN_IF_ERROR(pack);
  KO_ASSIGN_OR_RETURN(std::vector<PackEntry> entries, ReadPackTable(*pack));
  return TemplatePack(*std::move(pack), std::move(entries));
}

Status TemplatePack::WriteTemplateFile(const PackEntry& entry, const std::string& path,
                                       std::string_view seed_text) {
  const bool is_plain = entry.file.is_null();
  KO_ASSIGN_OR_RETURN(IoHandle target, is_plain ? IoCreateFile(path, kOpenSharedReadWrite)
                                                : CreateKeyedFile(path, seed_text));
  if (is_plain) {
    KO_RETURN_IF_ERROR(CopyPackData(file_, entry, 0, target, {}));
  } else if (!entry.file.is_message_text()) {  // text pages are under their own post office's key
    KO_ASSIGN_OR_RETURN(const CipherState from, ReadFileKey(file_, entry.offset + kKeyPageOffset));
    KO_ASSIGN_OR_RETURN(const CipherState to, ReadFileKey(target));
    KO_RETURN_IF_ERROR(CopyPackData(file_, entry, kFirstPageOffset, target, {from, to}));
  }
  KO_RETURN_IF_ERROR(IoFlush(target));
  return IoCloseFile(target);
}

}  // namespace ko
