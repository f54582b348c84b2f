// What the mail benchmark asks of each contestant. Whatever fails throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ko::bench {

// The blocks in which a large content is handed over and taken back.
inline constexpr size_t kBlockSize = size_t{64} * 1024;

enum class ContentKind : uint8_t { kText, kAttachment };

struct Letter {
  std::string_view subject;
  std::string_view content;
  ContentKind kind = ContentKind::kText;
};

struct Summary {
  std::string sender;
  std::string subject;
  uint64_t date = 0;
};

// One user's connection to a store.
class MailClient {
 public:
  virtual ~MailClient() = default;

  // The letter is on disk for all recipients when this returns. The sender keeps no copy.
  virtual void Send(std::span<const std::string> recipients, const Letter& letter) = 0;
  virtual void ListInbox(const std::function<void(const Summary&)>& show) = 0;
  // Reads the newest message of the inbox to its end, and answers how many bytes that were.
  virtual uint64_t ReadNewest() = 0;
};

// A new store in a temporary directory. It keeps nothing open, so children may connect to it.
class MailStore {
 public:
  virtual ~MailStore() = default;

  virtual void AddUser(const std::string& name) = 0;
  virtual std::unique_ptr<MailClient> Connect(const std::string& name) = 0;
  // Sends the letter so many times, as a set-up that nobody times: without syncs.
  virtual void Fill(const std::string& sender, const std::string& recipient, const Letter& letter,
                    int count) = 0;
};

// Both keep a rollback journal, which a shared directory needs: `persist` overwrites its header at
// a commit, `truncate` empties it.
enum class SqliteJournal : uint8_t { kPersist, kTruncate };

std::unique_ptr<MailStore> MakeSqliteStore(SqliteJournal journal);
std::unique_ptr<MailStore> MakeMaildirStore();

}  // namespace ko::bench
