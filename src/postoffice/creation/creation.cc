#include "postoffice/creation/creation.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/path.h"
#include "platform/random.h"
#include "postoffice/creation/first_records.h"
#include "postoffice/creation/template_pack.h"
#include "postoffice/login/passwords.h"
#include "postoffice/login/user_names.h"
#include "postoffice/mailbox_files.h"
#include "postoffice/post_office.h"
#include "postoffice/versions/version_table.h"
#include "store/io/file_spec.h"
#include "store/io/io_copy.h"
#include "store/io/io_paths.h"
#include "store/io/trouble_log.h"
#include "store/post_office_open_block.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

constexpr std::string_view kDictionaryBackupName = "qvpodd.bk";
constexpr size_t kSeedTextLength = 64;

// The files that this creation has made. Unless it succeeds they go again, so that it can be
// repeated. They must be closed by then.
class NewFiles {
 public:
  NewFiles() = default;
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;
  ~NewFiles() {
    for (const std::string& path : paths_) IgnoreFailure(IoRemoveFile(path));
  }

  // Makes an empty file under a name that must be free. Of two creations in one directory, only one
  // gets past this.
  Status Claim(const std::string& path) {
    Result<IoHandle> file = IoCreateFile(path, kOpenSharedWrite, {.if_exists = IfExists::kFail});
    if (file.ok()) Add(path);
    return file.status() == Status::kNameExists ? Status::kDuplicateKey : file.status();
  }
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  void Keep() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
};

Status CheckCreationArguments(std::string_view directory, std::string_view name,
                              const PostOfficeSetup& setup) {
  if (name.empty() || NormalizeUserName(name) != name || !setup.language ||
      directory.size() > kMaxDirectoryLength) {
    return Status::kBadArgument;
  }
  const std::string_view password = UpToNul(setup.password);
  if (password.empty()) return Status::kPasswordMissing;
  return password.size() < kPasswordBlockSize ? Status::kOk : Status::kPasswordTooLong;
}

Status MakeVacantDirectory(std::string_view directory) {
  for (const StoreFileId file :
       {kDictionaryFile, kDirectoryFile, kMessageIndexFile, kMessageTextFile}) {
    KO_ASSIGN_OR_RETURN(const bool exists, StoreFileExists(directory, file));
    if (exists) return Status::kDuplicateKey;
  }
  // Whatever else is wrong with the directory shows at its first file.
  return qFileCreateDir(directory) == PlatformStatus::kFileNotFound ? Status::kBadPath
                                                                    : Status::kOk;
}

Status CopyPostOfficeFile(const std::string& from, const std::string& to) {
  KO_ASSIGN_OR_RETURN(IoHandle source, IoOpenFile(from, kOpenSharedRead));
  // Without sharing, so that a file that is its own source is refused instead of emptied.
  KO_ASSIGN_OR_RETURN(IoHandle target, IoCreateFile(to, kOpenExclusiveReadWrite));
  KO_RETURN_IF_ERROR(IoCopyFile(target, source));
  KO_RETURN_IF_ERROR(IoFlush(target));
  KO_RETURN_IF_ERROR(IoCloseFile(target));
  return IoSetFileAttribute(to, FileAttribute::kNormal);
}

std::string RandomSeedText() {
  std::string seed(kSeedTextLength, '\0');
  FillRandom(AsMutableBytes(seed));
  for (char& byte : seed) {
    while (byte == '\0') byte = static_cast<char>(RandomU32());
  }
  return seed;
}

Status UnpackTemplate(std::string_view template_directory, std::string_view directory,
                      const PostOfficeSetup& setup, NewFiles& new_files) {
  KO_ASSIGN_OR_RETURN(TemplatePack pack, TemplatePack::Open(template_directory));
  for (const PackEntry& entry : pack.entries()) {
    if (!entry.file.is_null()) KO_RETURN_IF_ERROR(new_files.Claim(JoinPath(directory, entry.name)));
  }
  KO_RETURN_IF_ERROR(CopyPostOfficeFile(JoinPath(template_directory, kVersionTableName),
                                        JoinPath(directory, kVersionTableName)));
  KO_RETURN_IF_ERROR(IoCreateFile(JoinPath(directory, kTroubleLogName), kOpenSoleWriter));

  const std::string seed_text = RandomSeedText();
  for (const PackEntry& entry : pack.entries()) {
    const std::string path = JoinPath(directory, entry.name);
    if (entry.file.is_null()) new_files.Add(path);
    KO_RETURN_IF_ERROR(pack.WriteTemplateFile(entry, path, seed_text));
  }
  return WriteLocale(directory, setup);
}

Status CreateAdministratorMailbox(PostOffice& post_office, std::string_view directory,
                                  RecordId entry, std::string_view password, NewFiles& new_files) {
  StoreFileId mailbox;
  const Status linked = CreateLinkedMailbox(post_office, EntryKind::kPostOffice, entry, mailbox);
  if (!mailbox.is_null()) new_files.Add(BuildStoreFileName(directory, {mailbox}));
  KO_RETURN_IF_ERROR(linked);
  KO_ASSIGN_OR_RETURN(auto file, StoreFileReference::Open(post_office.store(), mailbox));
  KO_RETURN_IF_ERROR(SetPassword(post_office, mailbox, Password::Typed(password), {}));
  return file.Close();
}

Status SetUpPostOffice(std::string_view directory, std::string_view name,
                       const PostOfficeSetup& setup, NewFiles& new_files) {
  KO_ASSIGN_OR_RETURN(const PackedVersion version, PackVersion(kServicesVersion));
  KO_ASSIGN_OR_RETURN(
      auto post_office,
      OpenPostOffice(directory, {.flags = {.ignore_shutdown = setup.ignore_shutdown}}, version));
  KO_ASSIGN_OR_RETURN(const RecordId entry, WriteFirstRecords(*post_office, name, setup));
  KO_RETURN_IF_ERROR(
      CreateAdministratorMailbox(*post_office, directory, entry, setup.password, new_files));
  return ClosePostOffice(std::move(post_office));
}

}  // namespace

Status CreatePostOffice(std::string_view template_directory, std::string_view directory,
                        std::string_view name, const PostOfficeSetup& setup) {
  directory = directory.empty() ? "." : WithoutTrailingSeparator(directory);
  KO_RETURN_IF_ERROR(CheckCreationArguments(directory, name, setup));
  KO_RETURN_IF_ERROR(MakeVacantDirectory(directory));

  NewFiles new_files;
  KO_RETURN_IF_ERROR(UnpackTemplate(template_directory, directory, setup, new_files));
  KO_RETURN_IF_ERROR(SetUpPostOffice(directory, name, setup, new_files));
  const std::string backup = JoinPath(directory, kDictionaryBackupName);
  new_files.Add(backup);
  KO_RETURN_IF_ERROR(CopyPostOfficeFile(BuildStoreFileName(directory, {kDictionaryFile}), backup));
  new_files.Keep();
  return Status::kOk;
}

}  // namespace ko
