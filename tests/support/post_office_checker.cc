/*
 * Compares the message index of a post office with its mailboxes and collects a line for each
 * disagreement. The bodies are loaded first, with all their holders; each user mailbox then
 * strikes off the holds that its entries need, and whatever remains at the end is a leftover.
 * Within a mailbox, the folder totals are counted afresh from the entries and summed up the tree
 * before they are compared with the stored ones. A disagreement does not stop the walk, but a
 * failed read throws through RequireStep.
 */
#include "support/post_office_checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/lists/folder_totals.h"
#include "core/values/message_flags.h"
#include "postoffice/bodies/message_records.h"
#include "store/indexes/index_search.h"
#include "store/records/store_file_reference.h"
#include "support/post_office_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using std::to_string;

std::string DescribeTotals(const FolderTotals& totals) {
  return to_string(totals.count) + " messages of " + to_string(totals.size) + " bytes, " +
         to_string(totals.unread_count) + " unread of " + to_string(totals.unread_size);
}

void AddTotals(FolderTotals& sum, const FolderTotals& more) {
  sum = {sum.count + more.count, sum.size + more.size, sum.unread_count + more.unread_count,
         sum.unread_size + more.unread_size};
}

// Runs on files that the store checker has passed, so a read that fails throws.
class MailChecker {
 public:
  MailChecker(PostOffice& post_office, Leftovers leftovers)
      : post_office_(post_office), store_(post_office.store()), leftovers_(leftovers) {}

  // Moves the faults out, so a checker serves for one run. The order matters: the mailboxes strike
  // holds off the bodies read before, and leftovers show only after the last mailbox.
  std::vector<std::string> Run() && {
    ReadBodies();
    CheckRanges();
    for (const RecordCursor& entry : Records(kDirectoryFile, kEntriesByMailbox)) {
      // An entry need not own a mailbox, so a missing field counts as 0 here instead of as a
      // failure.
      const StoreFileId mailbox(RequireStep(entry.NumberOr(FieldTag::kMailbox, 0)));
      if (mailbox.is_user_mailbox()) CheckMailbox(mailbox, entry.id());
    }
    CheckLeftoverHolders();
    return std::move(faults_);
  }

 private:
  struct Body {
    uint32_t origin = 0;
    uint32_t unique_id = 0;
    TextRange range;
    // Whether the index named any holder at all. This can't be told from `unmatched_holders`
    // later, as matching empties it.
    bool is_held = false;
    // A multiset, because one owner may hold the same body several times. CheckBody takes out the
    // holds that entries account for.
    std::multiset<HolderId> unmatched_holders;
  };

  struct FolderContents {
    RecordId parent = 0;
    // The messages that lie directly in the folder, while `subtree` adds those of all folders
    // beneath it.
    FolderTotals own;
    FolderTotals subtree;
  };
  using Folders = std::map<RecordId, FolderContents>;

  static uint32_t Value(const RecordCursor& record, FieldTag tag) {
    return RequireStep(record.Number(tag));
  }

  std::vector<RecordCursor> Records(StoreFileId file, RecordId index) {
    std::vector<RecordCursor> records;
    for (const RecordReference record : RequireStep(CollectRecords(store_, {file, index}))) {
      records.push_back(RequireStep(OpenRecord(store_, record)));
    }
    return records;
  }

  void Expect(bool holds, const std::string& fault) {
    if (!holds) faults_.push_back(fault);
  }

  void ReadBodies() {
    for (const RecordCursor& record : Records(kMessageIndexFile, kMessagesByNumber)) {
      const std::vector<uint32_t> holders = RequireStep(record.Numbers(FieldTag::kHolder));
      // In the order of the fields of Body: the record's kUniqueId becomes `origin`, and its
      // kMessageUniqueId becomes `unique_id`.
      bodies_[Value(record, FieldTag::kMessageNumber)] = {
          Value(record, FieldTag::kUniqueId),
          Value(record, FieldTag::kMessageUniqueId),
          RequireStep(ReadMessagePlace(record)).range,
          !holders.empty(),
          {holders.begin(), holders.end()}};
    }
  }

  // A body that lay in free space would be overlapped by the next message.
  void CheckRanges() {
    std::vector<std::pair<TextRange, std::string>> ranges;
    for (const auto& [number, body] : bodies_) {
      ranges.emplace_back(body.range, "message " + to_string(number));
    }
    for (const RecordCursor& extent : Records(kMessageIndexFile, kExtentsByOffset)) {
      ranges.emplace_back(
          TextRange{Value(extent, FieldTag::kExtentOffset), Value(extent, FieldTag::kExtentLength)},
          "a free extent");
    }
    // An empty range that marks the end, so that a body or extent reaching past it shows up as an
    // overlap. It also keeps `ranges` from being empty below.
    ranges.emplace_back(TextRange{RequireStep(ReadTextSpaceTotals(post_office_)).end, 0},
                        "the end of the text space");
    // Stable, so the marker, added last, stays behind any range that starts at the same offset.
    std::ranges::stable_sort(ranges, {}, [](const auto& named) { return named.first.offset; });
    // With the offsets in order, comparing neighbours is enough. A message at 0 with 100 bytes and
    // a free extent at 80 give a fault, since 100 > 80; an extent at 100 would not.
    for (size_t i = 1; i < ranges.size(); ++i) {
      Expect(ranges[i - 1].first.end() <= ranges[i].first.offset,
             ranges[i - 1].second + " overlaps " + ranges[i].second);
    }
    // A range that starts behind the marker is sorted after it and escapes the comparison with it.
    // The marker has length 0, so a last range with any length lies outside.
    Expect(ranges.back().first.length == 0, ranges.back().second + " lies beyond the text space");
  }

  void CheckMailbox(StoreFileId mailbox, HolderId owner) {
    const std::string name = "mailbox of entry " + to_string(owner);
    // Stays open until the end of the function, for the reads below. A mailbox that can't be
    // opened is a fault to report, not a reason to throw.
    const auto file = StoreFileReference::Open(store_, mailbox);
    if (!file.ok()) return Expect(false, name + " cannot be opened");

    Folders folders;
    // All folders must be known before the entries are counted, or CountEntry would report entries
    // as lying in no folder.
    const std::vector<RecordCursor> folder_records = Records(mailbox, kFoldersByParent);
    for (const RecordCursor& folder : folder_records) {
      folders[folder.id()].parent = Value(folder, FieldTag::kParent);
    }
    // Grouped by message, because the holds of one mailbox can only be judged from all its entries
    // for that message together.
    std::map<MessageNumber, std::vector<RecordCursor>> entries;
    for (const RecordCursor& entry : Records(mailbox, kMessagesByFolder)) {
      CountEntry(name, entry, folders);
      entries[Value(entry, FieldTag::kMessageNumber)].push_back(entry);
    }
    for (const auto& [number, sharers] : entries) {
      CheckBody(name + ", message " + to_string(number), owner, number, sharers);
    }
    SumSubtrees(name, folders);
    for (const RecordCursor& folder : folder_records) {
      // SumSubtrees stops short of the root, so there is no sum to compare with the root's own
      // record.
      if (folder.id() != kRootFolder) CheckTotals(name, folder, folders.at(folder.id()));
    }
  }

  void CountEntry(const std::string& name, const RecordCursor& entry, Folders& folders) {
    const auto folder = folders.find(Value(entry, FieldTag::kParent));
    if (folder == folders.end()) {
      return Expect(false, name + ": entry " + to_string(entry.id()) + " lies in no folder");
    }
    const uint32_t size = Value(entry, FieldTag::kRangeLength);
    const uint32_t unread = (entry.flags() & kMessageStatusRead) == 0 ? 1 : 0;
    // An unread entry of 500 bytes adds 1, 500, 1 and 500; a read one adds 1, 500, 0 and 0.
    AddTotals(folder->second.own, {1, size, unread, unread * size});
  }

  // `sharers` are all the entries of one mailbox for that message.
  void CheckBody(const std::string& name, HolderId owner, MessageNumber number,
                 const std::vector<RecordCursor>& sharers) {
    const auto found = bodies_.find(number);
    if (found == bodies_.end()) return Expect(false, name + ": the body is gone");
    Body& body = found->second;
    // An entry that is not marked as shared gives up a hold when it is deleted, so needs its own.
    size_t unmarked = 0;
    for (const RecordCursor& entry : sharers) {
      Expect(Value(entry, FieldTag::kUniqueId) == body.origin &&
                 Value(entry, FieldTag::kMessageUniqueId) == body.unique_id,
             name + ": entry " + to_string(entry.id()) + " has other unique ids than the body");
      if ((entry.flags() & kMessageStatusShared) == 0) ++unmarked;
    }
    // The entries marked as shared need one hold between them, however many they are. Three
    // entries of which one is unmarked need 1 + 1 = 2 holds, two unmarked ones need 2, and two
    // marked ones need 1.
    const size_t needed = unmarked + (unmarked < sharers.size() ? 1 : 0);
    const size_t held = body.unmatched_holders.count(owner);
    Expect(held >= needed,
           name + ": held " + to_string(held) + " times, its entries need " + to_string(needed));
    for (size_t i = 0; i < std::min(held, needed); ++i) {
      // Erases one hold at a time by its position; erasing by value would drop all holds of this
      // owner and hide the surplus. The limit of `held` makes sure that `find` has something to
      // find.
      body.unmatched_holders.erase(body.unmatched_holders.find(owner));
    }
  }

  // Adds each folder's own totals to itself and to every folder above it, up to but not including
  // the root. If folder 7 lies in 5 and 5 in the root, the messages of 7 count for 7 and 5. Only
  // `subtree` changes, so the order of the folders does not matter.
  void SumSubtrees(const std::string& name, Folders& folders) {
    for (const auto& [id, folder] : folders) {
      RecordId above = id;
      // A sound chain takes no more steps than there are folders, so the limit ends only a walk
      // caught in a ring of parents. Such a walk, like one that meets an unknown parent, stops
      // away from the root and is reported.
      for (size_t steps = 0;
           above != kRootFolder && folders.contains(above) && steps < folders.size(); ++steps) {
        AddTotals(folders.at(above).subtree, folder.own);
        above = folders.at(above).parent;
      }
      Expect(above == kRootFolder, name + ": folder " + to_string(id) + " is not beneath the root");
    }
  }

  void CheckTotals(const std::string& name, const RecordCursor& folder,
                   const FolderContents& contents) {
    const auto compare = [&](const char* what, const FolderTotals& said,
                             const FolderTotals& found) {
      Expect(said == found, name + ": " + what + to_string(folder.id()) + " counts " +
                                DescribeTotals(said) + ", but holds " + DescribeTotals(found));
    };
    compare("folder ", RequireStep(ReadFolderTotals(folder)), contents.own);
    compare("the subtree of folder ", RequireStep(ReadSubtreeTotals(folder)), contents.subtree);
  }

  void CheckLeftoverHolders() {
    if (leftovers_ == Leftovers::kAreAllowed) return;
    for (const auto& [number, body] : bodies_) {
      const std::string name = "message " + to_string(number);
      Expect(body.is_held, name + " has no holder");
      // A holder with two surplus holds gets two lines.
      for (const HolderId holder : body.unmatched_holders) {
        Expect(false, name + ": holder " + to_string(holder) + " has no entry for it");
      }
    }
  }

  PostOffice& post_office_;
  PostOfficeHandle& store_;
  Leftovers leftovers_;
  std::map<MessageNumber, Body> bodies_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> CheckWholePostOffice(const std::string& directory, Leftovers leftovers) {
  // The other checks would only trip over what this one finds.
  if (auto faults = CheckPostOffice(directory); !faults.empty()) return faults;
  // Faults in the directory do not end the check; those of the mailboxes are added to them.
  std::vector<std::string> faults = CheckDirectory(directory, leftovers);
  const auto post_office = OpenQuietly(directory);
  for (std::string& fault : MailChecker(*post_office, leftovers).Run()) {
    faults.push_back(std::move(fault));
  }
  return faults;
}

}  // namespace ko::test
