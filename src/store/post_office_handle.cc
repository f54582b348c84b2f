#include "store/post_office_handle.h"

#include <algorithm>
#include <thread>

#include "platform/bytes.h"
#include "platform/random.h"
#include "store/indexes/key_definition_set.h"
#include "store/io/file_lock.h"
#include "store/io/statistics.h"
#include "store/io/store_file.h"
#include "store/pages/key_page.h"
#include "store/pages/page_cache.h"
#include "store/pages/record_location_cache.h"

namespace ko {
namespace {

constexpr size_t kMaxPostOfficeName = 20;
constexpr size_t kLanguageLetters = 2;
// A long text is enciphered in at most this many parts at once, the caller's own among them.
constexpr size_t kMostCipherParts = 4;

std::string CutToField(std::string_view text, size_t length) {
  return std::string(UpToNul(text).substr(0, length));
}

ClientIdentity CutToFields(const ClientIdentity& client) {
  return {CutToField(client.caller_name, ClientIdentity::kMaxCallerName),
          CutToField(client.application, ClientIdentity::kMaxApplication),
          CutToField(client.version, ClientIdentity::kMaxVersion), client.client_words};
}

size_t CachePagesOf(const PostOfficeOpenBlock& block) {
  return block.cache_pages != 0 ? block.cache_pages : PageCache::kDefaultCapacity;
}

// Helpers for as many parts as the processors can take at once beside the caller's.
size_t CipherHelpers() {
  const size_t processors = std::max(1U, std::thread::hardware_concurrency());
  return std::min(processors, kMostCipherParts) - 1;
}

TextSettings TextSettingsOf(const KeyPagePreamble& dictionary) {
  if (!dictionary.locale) return {kCodePageOemUs, kCodePageOemUs, false, "EN"};
  const auto code_page = static_cast<uint16_t>(dictionary.locale->code_page);
  return {code_page, code_page, (dictionary.flags & KeyPagePreamble::kCompareFlag) != 0,
          CutToField(dictionary.locale->language, kLanguageLetters)};
}

}  // namespace

PostOfficeHandle::PostOfficeHandle(const PostOfficeOpenBlock& block)
    : directory_(block.directory),
      mode_{.exclusive = block.flags.exclusive,
            .read_only = block.flags.read_only,
            .deferred_writes = block.flags.deferred_writes,
            .tolerate_checksum_errors = block.flags.tolerate_checksum_errors,
            .check_mode = block.flags.check_mode},
      client_(CutToFields(block.client)),
      stamp_identity_(RandomU32()),
      page_cache_(std::make_unique<PageCache>(CachePagesOf(block))),
      record_locations_(
          std::make_unique<RecordLocationCache>(block.location_entries, block.location_buckets)),
      key_definitions_(std::make_unique<KeyDefinitionCache>()),
      cipher_workers_(CipherHelpers()) {}

PostOfficeHandle::~PostOfficeHandle() {
  IgnoreFailure(CloseAllStoreFiles(*this));  // whatever was committed is synced already
  for (int attempt = 0; statistics_ && attempt < kRetryCount; ++attempt) {
    if (IsOk(FlushStatistics(*this))) break;
  }
  intl_.qvIntlTerminate();
}

Status PostOfficeHandle::OpenFully() {
  statistics_ = CreateStatistics(directory_);

  KO_ASSIGN_OR_RETURN(StoreFile* const file, AttachStoreFile(*this, {kDictionaryFile}));
  AttachedFile dictionary(*file);
  KO_ASSIGN_OR_RETURN(const KeyPagePreamble preamble, GetKeyPagePreamble(*dictionary));
  KO_RETURN_IF_ERROR(dictionary.Detach());

  text_settings_ = TextSettingsOf(preamble);
  intl_.qvIntlInit();
  return Status::kOk;
}

void PostOfficeHandle::SetCallerName(std::string_view name) {
  client_.caller_name = CutToField(name, ClientIdentity::kMaxCallerName);
}

void PostOfficeHandle::SetName(std::string_view name) {
  name_ = CutToField(name, kMaxPostOfficeName);
}

void PostOfficeHandle::Poison() {
  poisoned_ = true;
  ReleaseAllFileLocks(*this);
}

Result<std::unique_ptr<PostOfficeHandle>> CreatePostOfficeHandle(const PostOfficeOpenBlock& block) {
  if (block.directory.size() > kMaxDirectoryLength) return Status::kBadArgument;
  if (CachePagesOf(block) < PageCache::kMinCapacity) return Status::kCacheTooSmall;
  if (CachePagesOf(block) > PageCache::kMaxCapacity) return Status::kCacheTooLarge;

  std::unique_ptr<PostOfficeHandle> post_office(new PostOfficeHandle(block));
  if (block.flags.full_open) KO_RETURN_IF_ERROR(post_office->OpenFully());
  return post_office;
}

Status CheckPostOfficeHandle(const PostOfficeHandle& post_office) {
  return IsValidPostOfficeHandle(&post_office) ? Status::kOk : Status::kBadArgument;
}

}  // namespace ko
