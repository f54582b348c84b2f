#include "postoffice/post_office.h"

#include <array>

#include "platform/path.h"
#include "postoffice/external_program.h"
#include "postoffice/settings.h"
#include "postoffice/shutdown_marker.h"
#include "postoffice/versions/version_table.h"
#include "store/io/share_check.h"
#include "store/io/store_file.h"
#include "store/lower_hex_text.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"

namespace ko {
namespace {

// Open from OpenPostOffice to the close, except in check mode.
constexpr std::array kHeldFiles{kMessageIndexFile, kDirectoryFile, kMessageTextFile};

constexpr std::string_view kUnknownPostOfficeName = "Unknown";

Result<std::unique_ptr<PostOfficeHandle>> MakePostOfficeHandle(std::string_view directory,
                                                               const OpenOptions& options,
                                                               const PackedVersion& client) {
  PostOfficeOpenBlock block{.directory = std::string(directory),
                            .cache_pages = options.cache_pages,
                            .location_entries = options.location_entries,
                            .location_buckets = options.location_buckets,
                            .client = {.caller_name = options.caller_name,
                                       .application = options.application_name,
                                       .version = LowerHexText(client.number()),
                                       .client_words = client.words},
                            .flags = {.full_open = true,
                                      .exclusive = options.flags.exclusive,
                                      .read_only = !options.flags.hold_for_writing,
                                      .check_mode = options.flags.check_mode,
                                      .deferred_writes = !options.flags.write_through}};
  if (block.client.application.empty()) KO_RETURN_IF_ERROR(FillIdentityStrings(block));
  return CreatePostOfficeHandle(block);
}

// The dictionary and the mailbox template only have to prove that they open.
Status OpenClassFiles(PostOfficeHandle& store) {
  for (const StoreFileId file : {kDictionaryFile, kMailboxTemplateFile}) {
    KO_RETURN_IF_ERROR(OpenStoreFile(store, file));
    KO_RETURN_IF_ERROR(CloseStoreFile(store, file));
  }
  if (store.mode().check_mode) return Status::kOk;
  for (const StoreFileId file : kHeldFiles) KO_RETURN_IF_ERROR(OpenStoreFile(store, file));
  return Status::kOk;
}

Status ApplyFileSettings(PostOffice& post_office) {
  // A post office that is being created has no settings yet.
  KO_ASSIGN_OR_RETURN(const std::optional<uint32_t> settings,
                      IfPresent(GetPostOfficeSetting(post_office, FieldTag::kPostOfficeFlags)));
  if (!settings) return Status::kOk;

  PostOfficeHandle& store = post_office.store();
  store.mode().lock_stamps = (*settings & kLockStampsSetting) != 0;
  if (!store.mode().read_only || (*settings & kHoldFilesReadOnlySetting) != 0) return Status::kOk;
  store.mode().read_only = false;
  for (const StoreFileId id : kHeldFiles) {
    KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(store, id));
    KO_RETURN_IF_ERROR(ReopenStoreFile(*file, OpenPurpose::kUsual));
  }
  return Status::kOk;
}

Status ReadPostOfficeName(PostOfficeHandle& store) {
  KO_ASSIGN_OR_RETURN(const RecordId entry,
                      GetRecordValue(store, kPostOfficeRecord, FieldTag::kOwnEntry));
  if (entry == 0) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const std::string name,
                      GetRecordText(store, {kDirectoryFile, entry}, FieldTag::kName));
  store.SetName(UpToNul(name));
  return Status::kOk;
}

Status OpenDatabase(PostOffice& post_office) {
  PostOfficeHandle& store = post_office.store();
  KO_RETURN_IF_ERROR(OpenClassFiles(store));
  if (store.mode().check_mode) {
    store.SetName(kUnknownPostOfficeName);
    return Status::kOk;
  }
  KO_RETURN_IF_ERROR(ApplyFileSettings(post_office));
  KO_RETURN_IF_ERROR(ReadPostOfficeName(store));
  return post_office.OpenBodyIndexes();
}

}  // namespace

PostOffice::PostOffice(std::unique_ptr<PostOfficeHandle> store,
                       TroubleEvent external_program_result)
    : store_(std::move(store)), external_program_result_(external_program_result) {}

PostOffice::~PostOffice() = default;

PackedVersion PostOffice::client_version() const { return {store_->client().client_words}; }

Status PostOffice::OpenBodyIndexes() {
  KO_ASSIGN_OR_RETURN(auto by_number, OpenIndex(*store_, {kMessageIndexFile, kMessagesByNumber}));
  KO_ASSIGN_OR_RETURN(auto by_length, OpenIndex(*store_, {kMessageIndexFile, kExtentsByLength}));
  KO_ASSIGN_OR_RETURN(auto by_offset, OpenIndex(*store_, {kMessageIndexFile, kExtentsByOffset}));
  // A key that a crash left behind must never hand out space that is in use.
  by_length.SetIndexVerifyRecords(true);
  by_offset.SetIndexVerifyRecords(true);
  body_indexes_ = BodyIndexes{std::move(by_number), std::move(by_length), std::move(by_offset)};
  return Status::kOk;
}

Result<BodyIndexes*> PostOffice::body_indexes() {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(*store_));
  if (!body_indexes_) return Status::kFileNotOpen;
  return &*body_indexes_;
}

Result<std::unique_ptr<PostOffice>> OpenPostOffice(std::string_view directory,
                                                   const OpenOptions& options,
                                                   const PackedVersion& client) {
  if (client.kind() != VersionKind::kMinimum) return Status::kVersionExcluded;
  directory = directory.empty() ? "." : WithoutTrailingSeparator(directory);
  const OpenFlags& flags = options.flags;

  const TroubleEvent program_result =
      flags.skip_external_program ? TroubleEvent::kNone : RunExternalProgram(directory);
  if (!flags.skip_share_test) KO_RETURN_IF_ERROR(CheckNetworkFiles(directory));
  bool shut_down = false;
  if (!flags.ignore_shutdown) {
    KO_ASSIGN_OR_RETURN(shut_down, HasShutdownMarker(directory));
  }

  Result<std::unique_ptr<PostOfficeHandle>> store =
      MakePostOfficeHandle(directory, options, client);
  // Maintenance may well be the reason why the dictionary does not open.
  if (shut_down && !store.ok()) return Status::kShutDown;
  KO_RETURN_IF_ERROR(store);
  auto post_office = std::make_unique<PostOffice>(*std::move(store), program_result);
  if (!options.caller_name.empty()) LogExternalProgramResult(*post_office);
  if (shut_down) return Status::kShutDown;

  if (!flags.skip_version_check && !CheckClientVersion(directory, kServicesVersion).ok()) {
    return Status::kBadVersion;
  }
  KO_RETURN_IF_ERROR(OpenDatabase(*post_office));
  return post_office;
}

Status ClosePostOffice(std::unique_ptr<PostOffice> post_office) {
  if (!post_office) return Status::kBadArgument;
  PostOfficeHandle& store = post_office->store();
  if (store.mode().check_mode) return Status::kOk;
  Status last_failure = Status::kOk;
  for (const StoreFileId file : kHeldFiles) {
    if (const Status closed = CloseStoreFile(store, file); !IsOk(closed)) last_failure = closed;
  }
  return last_failure;
}

Result<const IntlHandle*> GetIntlHandle(const PostOffice& post_office) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office.store()));
  return &post_office.store().intl();
}

}  // namespace ko
