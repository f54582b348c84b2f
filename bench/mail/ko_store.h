// Mail in a post office, through the exported calls alone.
#pragma once

#include "bench/mail/mail_store.h"
#include "support/api_session.h"

namespace ko::bench {

class KoClient final : public MailClient {
 public:
  KoClient(const test::ApiPostOffice& office, const std::string& user)
      : session_(office.LogIn(user)) {}

  void Send(std::span<const std::string> recipients, const Letter& letter) override {
    SendRepeated(recipients, letter, 1);
  }
  void ListInbox(const std::function<void(const Summary&)>& show) override;
  uint64_t ReadNewest() override;

  // The content is the letter's so many times over, and so need not fit into memory.
  void SendRepeated(std::span<const std::string> recipients, const Letter& letter, size_t times);

 private:
  test::ApiSession session_;
};

// A new post office holds its files open for reading only between locks, and so opens each file
// again for writing at every lock. It can be told to hold them open for writing instead.
enum class FileHolding : uint8_t { kReadOnlyBetweenLocks, kWritable };

class KoStore final : public MailStore {
 public:
  explicit KoStore(FileHolding holding = FileHolding::kReadOnlyBetweenLocks);

  void AddUser(const std::string& name) override { office_.AddUser(name); }
  std::unique_ptr<MailClient> Connect(const std::string& name) override {
    return std::make_unique<KoClient>(office_, name);
  }
  void Fill(const std::string& sender, const std::string& recipient, const Letter& letter,
            int count) override;

  const test::ApiPostOffice& office() const { return office_; }

 private:
  test::ApiPostOffice office_;
};

}  // namespace ko::bench
