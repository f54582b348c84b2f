// The exported calls beside mail in SQLite and in Maildirs, as one table. All do the same durable
// work in TMPDIR, taking turns. SQLite runs with each of its two rollback journals, and the faster
// counts. Beside each time of Ko stand the calls that reached its file system for one operation,
// counted in a round of their own. `mail_bench list send` measures only those rows.
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/mail/counting_file_system.h"
#include "bench/mail/host.h"
#include "bench/mail/ko_store.h"
#include "bench/mail/unsynced_file_system.h"
#include "bench/measure.h"
#include "support/child_process.h"

namespace ko::bench {
namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = kKiB * kKiB;
constexpr int kMailRounds = 9;

using Work = std::function<void()>;

// The table.

enum Contestant : uint8_t { kKo, kSqlite, kMaildir, kContestantCount };
// In the order of the enumerators, which also index the cells of a row.
constexpr std::array<const char*, kContestantCount> kContestantNames = {"Ko", "SQLite", "Maildir"};

using Cells = std::array<std::string, kContestantCount>;

// Figure(1.234, " ms", 2) gives "1.23 ms". The array bounds the digits alone, not the unit.
std::string Figure(double value, std::string_view unit, int decimals = 0) {
  std::array<char, 32> digits{};
  std::snprintf(digits.data(), digits.size(), "%.*f", decimals, value);
  return digits.data() + std::string(unit);
}

// "61: 4 open, 4 close, 30 read, ...", leaving out the kinds that did not occur.
std::string CallsFigure(const FileCallCounts& counts, double operations) {
  const auto per = [operations](uint64_t count) {
    const double each = static_cast<double>(count) / operations;
    // A whole average is shown without decimals, any other with two: 6,100 calls in 100 operations
    // give "61", and 6,150 give "61.50".
    return Figure(each, "", each == static_cast<double>(static_cast<uint64_t>(each)) ? 0 : 2);
  };
  std::string figure = per(counts.Total()) + ":";
  for (size_t kind = 0; kind < kFileCallKinds; ++kind) {
    if (counts.of[kind] == 0) continue;
    // The colon is still the last character when the first kind is added, so that one gets a space
    // and those after it a comma.
    figure += std::string(figure.back() == ':' ? " " : ", ") + per(counts.of[kind]) + " " +
              kFileCallNames[kind];
  }
  return figure;
}

void PrintRow(const char* work, const Cells& cells, const std::string& result,
              const std::string& target, const char* verdict, const std::string& calls = "") {
  std::printf("| %-52s | %14s | %18s | %11s | %-16s | %-14s | %-3s | %s |\n", work,
              cells[kKo].c_str(), cells[kSqlite].c_str(), cells[kMaildir].c_str(), result.c_str(),
              target.c_str(), verdict, calls.c_str());
  // Shows each row as soon as it is measured, even when the output goes to a file or a pipe.
  std::fflush(stdout);
}

void PrintAtLeast(const char* work, const Cells& cells, double ratio, const std::string& baseline,
                  double target, const std::string& calls = "") {
  PrintRow(work, cells, Figure(ratio, " x " + baseline, 2), "at least " + Figure(target, "", 1),
           ratio >= target ? "yes" : "no", calls);
}

// The unit follows the result only, and the target is printed bare. As above, the comparison is
// made before rounding.
void PrintAtMost(const char* work, const Cells& cells, double result, const char* unit,
                 double target) {
  PrintRow(work, cells, Figure(result, unit, 2), "at most " + Figure(target, "", 1),
           result <= target ? "yes" : "no");
}

// The set-up.

void Expect(bool holds) {
  if (!holds) throw std::runtime_error("a contestant has not done its work");
}

std::string UserName(int number) { return "User" + std::to_string(number) + ", Pat"; }

std::vector<std::string> UserNames(int first, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(UserName(first + i));
  return names;
}

// User 0 sends, and those after him receive.
const std::string kSender = UserName(0);
// kReader refers to the string inside this vector, so the vector must come first and must not
// change.
const std::vector<std::string> kOneRecipient = UserNames(1, 1);
const std::string& kReader = kOneRecipient.front();

// The count includes the sender: 2 makes User0, who sends, and User1, who receives.
void AddUsers(MailStore& store, int count) {
  for (const std::string& name : UserNames(0, count)) store.AddUser(name);
}

// Words of random letters, with about one character in six left blank. The seed is fixed, so the
// same size always gives the same text, and every contestant gets the same bytes.
std::string Prose(size_t size) {
  std::mt19937 random(1);
  std::string text(size, ' ');
  for (char& letter : text) {
    if (random() % 6 != 0) letter = static_cast<char>('a' + random() % 26);
  }
  return text;
}

constexpr std::string_view kSubject = "The figures for the third quarter";
// The letter below only views this string, so the string must be made before it and live as long.
const std::string kShortText = Prose(2 * kKiB);
const Letter kShortLetter = {kSubject, kShortText};

Work Repeated(int times, Work work) {
  return [times, work = std::move(work)] {
    for (int i = 0; i < times; ++i) work();
  };
}

// The times come back in the order of the works, and the callers rely on that to tell them apart.
// The disk is settled once, before the first round.
std::vector<double> Race(const std::vector<Work>& works) {
  SettleDisk();
  return MedianSecondsOfEach(works, kMailRounds);
}

// One row of a contest. The amount divided by the time gives the speed, while operations divides
// the calls, and the two may differ: an attachment has an amount of 16 MiB but is one operation.
// The target is the least acceptable ratio of the peer's time to Ko's.
struct Event {
  const char* work;
  double amount;  // that one round does
  const char* unit;
  Contestant peer;
  double target;
  double operations = 1;  // that one round does, for the count of calls
};

// The stores that race, each with its column of the table.
enum Store : uint8_t { kKoStore, kSqlitePersist, kSqliteTruncate, kMaildirStore, kStoreCount };
// Both SQLite stores share a column, where Contest::Run keeps only the faster. This and the notes
// are indexed by Store and must follow its order.
constexpr std::array<Contestant, kStoreCount> kColumnOf = {kKo, kSqlite, kSqlite, kMaildir};
constexpr std::array<const char*, kStoreCount> kStoreNotes = {"", " persist", " truncate", ""};

// The calls that the file system got for one round, in a session of its own that has done one
// round before.
FileCallCounts CountCalls(MailStore& store, const std::string& user,
                          const std::function<void(MailClient&)>& round) {
  // Made before the client connects, so that the files of the session are opened through it.
  CountingFileSystem counting;
  const auto client = store.Connect(user);
  round(*client);
  // Drops the calls for logging in and for the first round, so only a round in a warmed-up session
  // is counted.
  counting.Reset();
  round(*client);
  // The counts are copied before the client goes, so the calls that close its session are left
  // out.
  return counting.counts();
}

// One store of each kind, with the same users.
class Contest {
 public:
  explicit Contest(int users) {
    for (const auto& store : stores_) AddUsers(*store, users);
  }

  void FillInbox(int count) const {
    for (const auto& store : stores_) store->Fill(kSender, kReader, kShortLetter, count);
  }

  // Answers the calls that Ko's file system got for one round, in a session of its own that has
  // done one round before.
  FileCallCounts Run(const Event& event, const std::string& user,
                     const std::function<void(MailClient&)>& round) const {
    std::vector<Work> works;
    // All clients connect before the race, so logging in is not timed. They are held by shared
    // pointers because a std::function must be copyable, which a unique pointer would prevent.
    for (const auto& store : stores_) {
      works.emplace_back(
          [&round, client = std::shared_ptr(store->Connect(user))] { round(*client); });
    }
    const std::vector<double> seconds = Race(works);
    // Counted after the race, so that the counting layer is not in place during the timed rounds.
    const FileCallCounts calls = CountCalls(*stores_[kKoStore], user, round);

    std::array<double, kContestantCount> best = {};
    Cells cells;
    for (size_t i = 0; i < stores_.size(); ++i) {
      const Contestant column = kColumnOf[i];
      // A best time of 0 means that the column is still empty. If persist takes 0.30 s and
      // truncate 0.25 s, truncate replaces both time and cell; with the times swapped, or equal,
      // persist stays.
      if (best[column] != 0 && best[column] <= seconds[i]) continue;
      best[column] = seconds[i];
      // 100 sends in 0.5 s become "200/s", followed by the journal's name in SQLite's column.
      cells[column] = Figure(event.amount / seconds[i], event.unit) + kStoreNotes[i];
    }
    // The peer's time over Ko's, so above 1 Ko is faster: 0.6 s against 0.5 s gives 1.20.
    PrintAtLeast(event.work, cells, best[event.peer] / best[kKo], kContestantNames[event.peer],
                 event.target, CallsFigure(calls, event.operations));
    return calls;
  }

 private:
  // Must be in the order of Store, since Run looks up column and note by position and takes Ko's
  // store by its enumerator.
  std::array<std::unique_ptr<MailStore>, kStoreCount> stores_ = {
      std::make_unique<KoStore>(), MakeSqliteStore(SqliteJournal::kPersist),
      MakeSqliteStore(SqliteJournal::kTruncate), MakeMaildirStore()};
};

// The rows.

void MeasureSend() {
  constexpr int kSends = 100;
  const auto sends = [](MailClient& client) {
    for (int i = 0; i < kSends; ++i) client.Send(kOneRecipient, kShortLetter);
  };
  const FileCallCounts calls = Contest(2).Run(
      {"Send 2 KiB to one recipient", kSends, "/s", kSqlite, 1, kSends}, kSender, sends);
  // Based on the counted round alone, not on the timed ones.
  const double per_send = static_cast<double>(calls.Total()) / kSends;
  PrintAtMost("Calls that reach the file system, per send", {Figure(per_send, "", 1)}, per_send, "",
              70);

  // What the setting that holds files read-only between locks costs.
  KoStore writable(FileHolding::kWritable);
  AddUsers(writable, 2);
  // This store is counted but not raced, so its row has no times, target or verdict.
  const FileCallCounts writable_calls = CountCalls(writable, kSender, sends);
  PrintRow("The same, files held open for writing between locks", {}, "", "", "",
           CallsFigure(writable_calls, kSends));

  // What the syncs cost, which no crash-safe send can do without: the same sends with them and
  // without, raced against SQLite's whole send in both of its journals.
  const auto sender_of = [](MailStore& store) {
    AddUsers(store, 2);
    return store.Connect(kSender);
  };
  // The stores are declared before their clients, so each one outlives the client that works in
  // it.
  KoStore ko_store;
  const auto persist_store = MakeSqliteStore(SqliteJournal::kPersist);
  const auto truncate_store = MakeSqliteStore(SqliteJournal::kTruncate);
  const auto ko = sender_of(ko_store);
  const auto persist = sender_of(*persist_store);
  const auto truncate = sender_of(*truncate_store);
  // The order matters below: 0 is Ko with syncs, 1 Ko without, 2 SQLite with persist and 3 with
  // truncate.
  const std::vector<double> seconds = Race({[&] { sends(*ko); },
                                            [&] {
                                              // The client was connected earlier, yet this takes
                                              // effect: a store with the default holding opens its
                                              // files again for writing at each lock, and so does
                                              // it through this layer.
                                              const UnsyncedFileSystem unsynced;
                                              sends(*ko);
                                            },
                                            [&] { sends(*persist); }, [&] { sends(*truncate); }});
  const auto ms = [](double round_seconds) { return round_seconds / kSends * 1000; };
  const bool persist_faster = seconds[2] <= seconds[3];
  PrintRow("Time of a send, and of Ko's syncs in it",
           {Figure(ms(seconds[0]), " ms", 2),
            Figure(ms(std::min(seconds[2], seconds[3])), " ms", 2) +
                kStoreNotes[persist_faster ? kSqlitePersist : kSqliteTruncate]},
           Figure(ms(seconds[0] - seconds[1]), " ms", 2), "", "");
}

void MeasureFanOut() {
  constexpr int kRecipients = 100;
  const std::vector<std::string> recipients = UserNames(1, kRecipients);
  const std::string text = Prose(64 * kKiB);
  // One sender and a hundred recipients. Amount and operations both count deliveries, so a round
  // is a single send, and its calls are shared out among the hundred.
  Contest(1 + kRecipients)
      .Run({"Send 64 KiB to 100 recipients: deliveries", kRecipients, "/s", kMaildir, 0.7,
            kRecipients},
           kSender, [&](MailClient& client) {
             client.Send(recipients, {kSubject, text});
           });
}

void MeasureList() {
  constexpr int kMessages = 10'000;
  const Contest contest(2);
  contest.FillInbox(kMessages);
  const FileCallCounts calls = contest.Run(
      {"List sender, subject and date of 10,000 messages", kMessages, "/s", kMaildir, 1, kMessages},
      kReader, [](MailClient& client) {
        int shown = 0;
        client.ListInbox([&](const Summary& row) {
          // Looks at all three fields, so a contestant that left one out would fail instead of
          // winning time.
          if (!row.sender.empty() && row.subject == kSubject && row.date != 0) ++shown;
        });
        Expect(shown == kMessages);
      });
  // The count comes from a second listing in the same session, so reads that the first made
  // unnecessary are not in it.
  const double reads = static_cast<double>(calls[FileCallKind::kRead]) / kMessages;
  PrintAtMost("Reads per listed message, listing again", {Figure(reads, "", 2)}, reads, "", 1.1);
}

void MeasureAttachment() {
  constexpr size_t kMebibytes = 16;
  const std::string content = Prose(kMebibytes * kMiB);
  const Contest contest(2);
  // Has to run before the reading below, which needs an attachment as the newest message in the
  // inbox.
  contest.Run({"Write a 16 MiB attachment", kMebibytes, " MiB/s", kSqlite, 1}, kSender,
              [&](MailClient& client) {
                client.Send(kOneRecipient, {kSubject, content, ContentKind::kAttachment});
              });
  // At least, not exactly, the size of the content, because a Maildir's answer includes the
  // header.
  contest.Run({"Read a 16 MiB attachment", kMebibytes, " MiB/s", kSqlite, 0.3}, kReader,
              [&](MailClient& client) { Expect(client.ReadNewest() >= content.size()); });
}

// Each sender has a process and a recipient of his own. Starting and logging in count too.
void MeasureCrowd() {
  constexpr int kSenders = 8;
  constexpr int kSends = 400;
  KoStore store;
  AddUsers(store, 2 * kSenders);
  // The same 400 sends in total, split evenly: eight children make 50 each, one child makes all
  // 400. The number of senders should divide kSends, or the remainder is not sent.
  const auto share_among = [&](int senders) -> Work {
    return [&store, senders] {
      Expect(test::RunInChildren(senders, [&](int number) {
        // Connected inside the child, so no session is shared between processes.
        const auto client = store.Connect(UserName(number));
        // Senders are the users 0 to 7 and their recipients 8 to 15, hence twice as many users as
        // senders.
        const std::vector<std::string> recipient = UserNames(kSenders + number, 1);
        for (int i = 0; i < kSends / senders; ++i) client->Send(recipient, kShortLetter);
      }));
    };
  };
  const std::vector<double> seconds = Race({share_among(kSenders), share_among(1)});
  // One sender's time over that of eight for the same total. A target of 0.8 lets the eight take
  // up to a quarter longer.
  PrintAtLeast("Eight senders at once, all together", {Figure(kSends / seconds[0], "/s")},
               seconds[1] / seconds[0], "one alone", 0.8);
}

void MeasureLargeInbox() {
  // The large inbox comes first, and compare relies on it when it divides the first time by the
  // second.
  constexpr std::array kSizes = {100'000, 1'000};
  constexpr int kTimes = 20;
  // Declared before the works, which hold clients of these stores and references to them, so the
  // stores go last.
  std::array<KoStore, kSizes.size()> stores;
  std::vector<Work> sends;
  std::vector<Work> opens;
  for (size_t i = 0; i < stores.size(); ++i) {
    KoStore& store = stores[i];
    AddUsers(store, 2);
    store.Fill(kSender, kReader, kShortLetter, kSizes[i]);
    // The client is connected once, when the work is made, so these rounds time only sending.
    sends.push_back(Repeated(kTimes, [client = std::shared_ptr(store.Connect(kSender))] {
      client->Send(kOneRecipient, kShortLetter);
    }));
    // Here the connection is part of each repetition, so logging in is timed as well. The earlier
    // sends have added messages, but of the same text, so the expected size still holds.
    opens.push_back(Repeated(
        kTimes, [&store] { Expect(store.Connect(kReader)->ReadNewest() == kShortText.size()); }));
  }
  const auto compare = [](const char* work, const std::vector<Work>& works) {
    const std::vector<double> seconds = Race(works);
    // A round holds 20 repetitions, so 0.1 s is shown as 5.00 ms. The ratio needs no such
    // division, as both rounds have equally many.
    PrintAtMost(work, {Figure(seconds[0] / kTimes * 1000, " ms", 2)}, seconds[0] / seconds[1],
                " x 1,000", 1.5);
  };
  compare("Send to an inbox of 100,000 messages", sends);
  compare("Log in, open that inbox and read its newest", opens);
}

// A child starts with the memory of this process, and only the highest peak of all children is
// known. So this row comes first.
void MeasureMemory() {
  constexpr size_t kSize = 256 * kMiB;
  KoStore store;
  AddUsers(store, 2);
  // Both the sending and the reading happen in a child, because only the peak of ended children is
  // asked for afterwards.
  Expect(test::RunInChildren(1, [&](int /*number*/) {
    const std::string block = Prose(kBlockSize);
    // One block of 64 KiB sent 4,096 times makes the 256 MiB, so the content itself takes hardly
    // any of the memory measured.
    KoClient(store.office(), kSender)
        .SendRepeated(kOneRecipient, {kSubject, block, ContentKind::kAttachment},
                      kSize / kBlockSize);
    Expect(store.Connect(kReader)->ReadNewest() == kSize);
  }));
  const double peak = static_cast<double>(PeakMemoryOfChildren()) / kMiB;
  PrintAtMost("Peak memory to send and read 256 MiB", {Figure(peak, " MiB", 1)}, peak, " MiB", 16);
}

// The names are what the command line accepts, and the rows are measured in this order.
constexpr std::pair<std::string_view, void (*)()> kRows[] = {
    {"memory", MeasureMemory},          {"send", MeasureSend},
    {"fan-out", MeasureFanOut},         {"list", MeasureList},
    {"attachment", MeasureAttachment},  {"crowd", MeasureCrowd},
    {"large-inbox", MeasureLargeInbox},
};

void PrintTable(const std::vector<std::string_view>& chosen) {
  PrintRow("Work", {kContestantNames[kKo], kContestantNames[kSqlite], kContestantNames[kMaildir]},
           "Result", "Target", "Met", "Ko's file-system calls, each");
  // The line that makes the output a Markdown table. It needs as many columns as PrintRow prints,
  // which is eight.
  std::puts("|---|--:|--:|--:|---|---|---|---|");
  for (const auto& [name, measure] : kRows) {
    // With no names given, every row is measured. Otherwise the order of the table holds, not that
    // of the arguments; a name given twice counts once, and an unknown one is passed over
    // silently.
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end()) measure();
  }
}

}  // namespace
}  // namespace ko::bench

// The two pointers span the arguments after the program's own name and become the vector of chosen
// rows, empty if there are none.
int main(int count, char** arguments) { ko::bench::PrintTable({arguments + 1, arguments + count}); }
