// One open post office inside the store engine: the hub through which every part of the store
// finds the others. It belongs to one session and has no lock of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/intl.h"
#include "platform/part_workers.h"
#include "store/io/open_store_files.h"
#include "store/io/trouble_event.h"
#include "store/pages/cipher.h"
#include "store/pages/unsealed_pages.h"
#include "store/post_office_open_block.h"
#include "store/record_reference.h"
#include "store/status.h"

namespace ko {

class KeyDefinitionCache;
class PageCache;
class RecordLocationCache;
class Statistics;

struct PostOfficeModeFlags {
  bool exclusive = false;        // nobody else may open the store files
  bool read_only = false;        // a file is open for writing only while it is locked
  bool deferred_writes = false;  // changed pages wait in the swap file until the commit
  bool skip_superseded_test = false;
  bool lock_stamps = false;
  bool mailbox_opened = false;  // by way of the password check
  bool tolerate_checksum_errors = false;
  bool check_mode = false;  // open and close do without the post-office record
};

// How the post office's texts are encoded and compared. A bare handle has no code pages.
struct TextSettings {
  uint16_t session_code_page = 0;
  uint16_t store_code_page = 0;
  bool compare_flag = false;
  std::string language;  // two letters
};

enum class LockWaitEvent : uint8_t {
  kBegun = 1,  // the wait has lasted more than five seconds
  kGoesOn = 2,
  kOver = 3,  // follows kBegun, however the wait ended
};

// Answering true to kGoesOn gives up the wait; other answers are ignored.
using LockWaitCallback = std::function<bool(LockWaitEvent)>;
// Hears of every error that is reported for a store file.
using SessionErrorProc = std::function<void(TroubleEvent)>;

class PostOfficeHandle {
 public:
  // How often a page transfer is tried.
  static constexpr int kRetryCount = 20;

  PostOfficeHandle(const PostOfficeHandle&) = delete;
  PostOfficeHandle& operator=(const PostOfficeHandle&) = delete;
  // Closes every file, whatever references remain, and writes the statistics.
  ~PostOfficeHandle();

  const std::string& directory() const { return directory_; }
  PostOfficeModeFlags& mode() { return mode_; }
  const PostOfficeModeFlags& mode() const { return mode_; }
  TextSettings& text_settings() { return text_settings_; }
  const TextSettings& text_settings() const { return text_settings_; }

  // What lock stamps and the trouble log say about this session.
  const ClientIdentity& client() const { return client_; }
  uint32_t stamp_identity() const { return stamp_identity_; }
  const std::string& name() const { return name_; }
  void SetCallerName(std::string_view name);
  void SetName(std::string_view name);  // the post office's, cut to 20 bytes

  // The dictionary file's cipher state; null until that file has been opened.
  const CipherState* GetPostOfficeKey() const { return key_ ? &key_->file : nullptr; }
  // The state made from it that enciphers the key pages of users' mailboxes, made once.
  const CipherState* GetMailboxKeyPageCipher() const {
    return key_ ? &key_->mailbox_key_pages : nullptr;
  }
  void SetPostOfficeKey(const CipherState& key, const CipherState& mailbox_key_pages) {
    key_ = {key, mailbox_key_pages};
  }

  // After an error with one of its files a handle takes no more locks, for good.
  bool poisoned() const { return poisoned_; }
  void Poison();  // also ends every bracket

  // Set when a read without the lock found that the file had grown, and loaded its header again.
  bool header_reloaded() const { return header_reloaded_; }
  void set_header_reloaded(bool reloaded) { header_reloaded_ = reloaded; }

  const LockWaitCallback& lock_callback() const { return lock_callback_; }
  void SetLockCallBack(LockWaitCallback callback) { lock_callback_ = std::move(callback); }
  const SessionErrorProc& error_proc() const { return error_proc_; }
  void SetSessionErrorProc(SessionErrorProc proc) { error_proc_ = std::move(proc); }

  // Index definitions whose build lost the lock half-way, and that the next lock of their file
  // deletes.
  std::vector<RecordReference>& unfinished_indexes() { return unfinished_indexes_; }

  const IntlHandle& intl() const { return intl_; }
  Statistics* statistics() { return statistics_.get(); }  // null while they are off
  PageCache& page_cache() { return *page_cache_; }
  RecordLocationCache& record_locations() { return *record_locations_; }
  UnsealedPages& unsealed_pages() { return unsealed_pages_; }
  // The threads that encipher and decipher long runs of text beside the caller's.
  PartWorkers& cipher_workers() { return cipher_workers_; }
  // Counts the times that this handle has read a page of a store file other than the text file, or
  // forgotten a file's pages. What it read of the text file before the last of them may be older
  // than an entry or record that it has seen since.
  uint64_t view_changes() const { return view_changes_; }
  void NoteViewChange() { ++view_changes_; }
  // What this handle reads from the cache reads the same while neither count moves: the one above,
  // and its count of the pages that it handed out to be changed. A value built while such a page
  // is still being written is not to be kept.
  struct CacheView {
    uint64_t view_changes = 0;
    uint64_t page_changes = 0;
    friend bool operator==(const CacheView&, const CacheView&) = default;
  };
  CacheView cache_view() const { return {view_changes_, page_changes_}; }
  void NotePageChange() { ++page_changes_; }
  KeyDefinitionCache& key_definitions() { return *key_definitions_; }
  OpenStoreFiles& open_files() { return open_files_; }
  const OpenStoreFiles& open_files() const { return open_files_; }

 private:
  friend Result<std::unique_ptr<PostOfficeHandle>> CreatePostOfficeHandle(
      const PostOfficeOpenBlock& block);

  explicit PostOfficeHandle(const PostOfficeOpenBlock& block);
  Status OpenFully();

  std::string directory_;
  PostOfficeModeFlags mode_;
  TextSettings text_settings_;
  ClientIdentity client_;
  uint32_t stamp_identity_;
  std::string name_;
  struct PostOfficeKey {
    CipherState file;
    CipherState mailbox_key_pages;
  };
  std::optional<PostOfficeKey> key_;
  bool poisoned_ = false;
  bool header_reloaded_ = false;
  LockWaitCallback lock_callback_;
  SessionErrorProc error_proc_;
  std::vector<RecordReference> unfinished_indexes_;

  IntlHandle intl_;
  std::unique_ptr<Statistics> statistics_;
  std::unique_ptr<PageCache> page_cache_;
  std::unique_ptr<RecordLocationCache> record_locations_;
  std::unique_ptr<KeyDefinitionCache> key_definitions_;
  UnsealedPages unsealed_pages_;
  PartWorkers cipher_workers_;
  uint64_t view_changes_ = 0;
  uint64_t page_changes_ = 0;

  // The files close first, while everything above still stands.
  OpenStoreFiles open_files_;
};

Result<std::unique_ptr<PostOfficeHandle>> CreatePostOfficeHandle(const PostOfficeOpenBlock& block);

// For ending a handle before its owner goes.
inline void DestroyPostOfficeHandle(std::unique_ptr<PostOfficeHandle>& post_office) {
  post_office.reset();
}

inline bool IsValidPostOfficeHandle(const PostOfficeHandle* post_office) {
  return post_office != nullptr && !post_office->poisoned();
}

// The test with which the store's calls begin: 33404 for a poisoned handle.
Status CheckPostOfficeHandle(const PostOfficeHandle& post_office);

}  // namespace ko
