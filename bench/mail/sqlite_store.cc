// Mail in one SQLite database, with a rollback journal and full syncs, as a shared directory needs.
// A content is stored once for all its recipients, and apart from what a list shows. Statements are
// prepared once, and a send is one transaction.
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bench/mail/mail_store.h"
#include "support/temp_directory.h"

namespace ko::bench {
namespace {

// How long a connection waits for a lock that another holds before it gives up with an error.
constexpr int kBusyMilliseconds = 60'000;
// The key of inboxes puts a user's rows side by side in the order of messages, and without a rowid
// the table is itself that index. Both a listing and the search for the newest message can
// therefore go straight to the user's part of it.
constexpr char kSchema[] = R"(
  CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
  CREATE TABLE messages(id INTEGER PRIMARY KEY, sender TEXT, subject TEXT, date INTEGER);
  CREATE TABLE contents(message INTEGER PRIMARY KEY, content BLOB);
  CREATE TABLE inboxes(user INTEGER NOT NULL, message INTEGER NOT NULL, flags INTEGER DEFAULT 0,
                       PRIMARY KEY(user, message)) WITHOUT ROWID;)";

class Database {
 public:
  Database(const std::string& path, SqliteJournal journal) {
    sqlite3* opened = nullptr;
    const int code = sqlite3_open(path.c_str(), &opened);
    // The handle is taken over before the code is checked, because SQLite usually gives one even
    // when opening fails. It must still be closed, and Check reads the error's text from it.
    database_.reset(opened);
    Check(code);
    Check(sqlite3_busy_timeout(opened, kBusyMilliseconds));
    // These journal modes and the sync level hold for one connection, not for the database, so
    // every connection sets them again.
    Execute(journal == SqliteJournal::kPersist ? "PRAGMA journal_mode = PERSIST"
                                               : "PRAGMA journal_mode = TRUNCATE");
    Execute("PRAGMA synchronous = FULL");
  }

  sqlite3* get() const { return database_.get(); }
  void Execute(const char* sql) const {
    Check(sqlite3_exec(get(), sql, nullptr, nullptr, nullptr));
  }
  void Check(int code) const {
    if (code != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(get()));
  }

 private:
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database_{nullptr, sqlite3_close};
};

// Holds a prepared statement with a reference to its database. It must be gone before the database
// closes, since sqlite3_close refuses while statements remain.
class Statement {
 public:
  Statement(const Database& database, const char* sql) : database_(database) {
    sqlite3_stmt* prepared = nullptr;
    database_.Check(sqlite3_prepare_v2(database_.get(), sql, -1, &prepared, nullptr));
    statement_.reset(prepared);
  }

  // Calls `on_row()` for each row of the answer.
  template <typename OnRow, typename... Values>
  void Query(OnRow on_row, const Values&... values) {
    int place = 0;
    (database_.Check(Bind(++place, values)), ...);
    while (sqlite3_step(get()) == SQLITE_ROW) on_row();
    // The loop ends on an error just as on the last row. Resetting reports the error of the last
    // step once more, so this check catches it. It also makes the statement ready for its next use
    // and ends its hold on the database.
    database_.Check(sqlite3_reset(get()));
  }
  template <typename... Values>
  void Run(const Values&... values) {
    // For statements without an answer: the single step does the work, and the reset reports how
    // it went.
    Query([] {}, values...);
  }

  // Columns count from 0, unlike places. They can be read only while a row is current, that is,
  // from within on_row.
  int64_t Number(int column) const { return sqlite3_column_int64(get(), column); }
  std::string Text(int column) const {
    // SQLite's pointer holds only until the next step, so the text is copied here.
    return reinterpret_cast<const char*>(sqlite3_column_text(get(), column));
  }

 private:
  sqlite3_stmt* get() const { return statement_.get(); }
  // The type of the value chooses the overload: numbers, text, or a letter, of which only the
  // content is bound, as a blob.
  int Bind(int place, int64_t number) { return sqlite3_bind_int64(get(), place, number); }
  int Bind(int place, std::string_view text) {
    // The null at the end tells SQLite that the memory stays valid and need not be copied. The
    // callers' values outlive the call to Query, which is as long as the statement runs.
    return sqlite3_bind_text(get(), place, text.data(), static_cast<int>(text.size()), nullptr);
  }
  int Bind(int place, const Letter& letter) {
    return sqlite3_bind_blob64(get(), place, letter.content.data(), letter.content.size(), nullptr);
  }

  const Database& database_;
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement_{nullptr, sqlite3_finalize};
};

class SqliteClient final : public MailClient {
 public:
  SqliteClient(const std::string& path, SqliteJournal journal, std::string user)
      : user_(std::move(user)), database_(path, journal) {}

  // For this connection only, and to be called before the sends that it is meant for.
  void StopSyncing() { database_.Execute("PRAGMA synchronous = OFF"); }

  void Send(std::span<const std::string> recipients, const Letter& letter) override {
    // Takes the write lock at the start, so that any waiting for another sender happens here,
    // before there is work that could be lost.
    begin_.Run();
    add_message_.Run(user_, letter.subject, int64_t{std::time(nullptr)});
    // The insert passed NULL as the id, so SQLite chose one. It is the key under which both the
    // content and the deliveries are stored.
    const int64_t message = sqlite3_last_insert_rowid(database_.get());
    add_content_.Run(message, letter);
    // The statement looks up the recipient's id by name. An unknown name selects no row, and so
    // delivers nothing without an error.
    for (const std::string& recipient : recipients) deliver_.Run(message, recipient);
    // With full syncs, the wait for the disk falls mainly here, once for the whole send.
    commit_.Run();
  }

  void ListInbox(const std::function<void(const Summary&)>& show) override {
    list_.Query(
        [&] {
          show({list_.Text(0), list_.Text(1), static_cast<uint64_t>(list_.Number(2))});
        },
        user_);
  }

  uint64_t ReadNewest() override {
    int64_t message = 0;
    // max() always gives one row, but with NULL for an empty inbox. That reads as 0, and since no
    // content has that id, opening the blob then throws.
    newest_.Query([&] { message = newest_.Number(0); }, user_);
    sqlite3_blob* opened = nullptr;
    database_.Check(
        sqlite3_blob_open(database_.get(), "main", "contents", "content", message, 0, &opened));
    const std::unique_ptr<sqlite3_blob, decltype(&sqlite3_blob_close)> content(opened,
                                                                               sqlite3_blob_close);
    const int size = sqlite3_blob_bytes(opened);
    std::vector<char> block(kBlockSize);
    // Only one block is in memory at a time. A content of 100 KiB is read as 64 KiB at 0 and 36
    // KiB at 65,536.
    for (int done = 0; done < size; done += int{kBlockSize}) {
      const int count = std::min(int{kBlockSize}, size - done);
      database_.Check(sqlite3_blob_read(opened, block.data(), count, done));
    }
    return static_cast<uint64_t>(size);
  }

 private:
  std::string user_;
  // Must stand before the statements, which are prepared on it. Members are destroyed in reverse,
  // so it also closes after all of them are finalized.
  Database database_;
  Statement begin_{database_, "BEGIN IMMEDIATE"};
  Statement commit_{database_, "COMMIT"};
  Statement add_message_{database_, "INSERT INTO messages VALUES (NULL, ?, ?, ?)"};
  Statement add_content_{database_, "INSERT INTO contents VALUES (?, ?)"};
  Statement deliver_{database_,
                     "INSERT INTO inboxes(message, user) SELECT ?, id FROM users WHERE name = ?"};
  Statement list_{database_, R"(
    SELECT sender, subject, date FROM inboxes JOIN messages ON messages.id = message
    WHERE user = (SELECT id FROM users WHERE name = ?) ORDER BY message)"};
  Statement newest_{database_, R"(
    SELECT max(message) FROM inboxes WHERE user = (SELECT id FROM users WHERE name = ?))"};
};

class SqliteStore final : public MailStore {
 public:
  explicit SqliteStore(SqliteJournal journal) : journal_(journal) {
    // A connection just for the schema, closed again at the end of the statement.
    Database(path_, journal_).Execute(kSchema);
  }

  void AddUser(const std::string& name) override {
    const Database database(path_, journal_);
    Statement(database, "INSERT INTO users(name) VALUES (?)").Run(name);
  }

  std::unique_ptr<MailClient> Connect(const std::string& name) override {
    return std::make_unique<SqliteClient>(path_, journal_, name);
  }

  void Fill(const std::string& sender, const std::string& recipient, const Letter& letter,
            int count) override {
    SqliteClient client(path_, journal_, sender);
    // Has to come before the loop, or the first messages would be synced.
    client.StopSyncing();
    for (int i = 0; i < count; ++i) client.Send({&recipient, 1}, letter);
  }

 private:
  SqliteJournal journal_;
  test::TempDirectory directory_;
  // Made from directory_, which therefore has to be declared first.
  std::string path_ = directory_.PathOf("mail.db");
};

}  // namespace

std::unique_ptr<MailStore> MakeSqliteStore(SqliteJournal journal) {
  return std::make_unique<SqliteStore>(journal);
}

}  // namespace ko::bench
