/*
 * Gathers the entries and links of a directory, then compares them with each other and with the
 * post office's own record, its mailbox files and its message index. Each broken promise becomes a
 * line of text in one list, and the checks go on, so one run can report several faults. Loading
 * comes first: it holds each link against its two ends, and the later passes look things up in
 * what it gathered. A mailbox that opens has its private directory put through the same loading
 * and routing checks.
 */
#include "support/directory_checker.h"

#include <map>
#include <set>
#include <tuple>

#include "postoffice/settings.h"
#include "store/indexes/index_search.h"
#include "store/io/file_spec.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"
#include "store/records/store_file_reference.h"
#include "support/post_office_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

class DirectoryChecker {
 public:
  DirectoryChecker(PostOfficeHandle& store, Leftovers leftovers)
      : store_(store), leftovers_(leftovers) {}

  // Can be called only on an expiring checker, because it moves the fault list out and leaves the
  // checker spent.
  std::vector<std::string> Run(const std::string& path) && {
    const Book directory = Load(kDirectoryFile);
    CheckRoutes(directory);
    CheckActiveUsers(directory);
    CheckMailboxes(directory, path);
    CheckContainers(directory);
    return std::move(faults_);
  }

 private:
  using LinkKey = std::tuple<LinkKind, RecordId, RecordId>;

  // The directory, or a private one.
  struct Book {
    std::map<RecordId, RecordCursor> entries;
    std::set<LinkKey> links;
  };

  // An absent field reads as 0, which the checks take as no location, no address link or no
  // mailbox.
  static uint32_t Number(const RecordCursor& record, FieldTag tag) {
    return RequireStep(record.NumberOr(tag, 0));
  }
  static EntryKind Kind(const RecordCursor& entry) {
    return static_cast<EntryKind>(Number(entry, FieldTag::kEntryKind));
  }

  // Notes a fault and returns normally. A caller whose next step depends on the condition has to
  // test it again.
  void Require(bool holds, const RecordCursor& record, const std::string& otherwise) {
    if (holds) return;
    faults_.push_back(BuildStoreFileName("", {record.reference().file}) + ", record " +
                      std::to_string(record.id()) + ": " + otherwise);
  }
  bool leftovers_allowed() const { return leftovers_ == Leftovers::kAreAllowed; }

  std::vector<RecordCursor> Records(RecordReference index) const {
    std::vector<RecordCursor> records;
    for (const RecordReference record : RequireStep(CollectRecords(store_, index))) {
      records.push_back(RequireStep(OpenRecord(store_, record)));
    }
    return records;
  }

  Book Load(StoreFileId file) {
    Book book;
    for (const RecordCursor& entry : Records({file, kEntriesByName})) {
      book.entries.emplace(entry.id(), entry);
    }
    // Links come after the entries, because each one is compared with the entries at its ends.
    for (const RecordCursor& link : Records({file, kLinksBySource})) {
      const auto kind = static_cast<LinkKind>(Number(link, FieldTag::kLinkKind));
      const RecordId source = Number(link, FieldTag::kParent);
      const RecordId target = Number(link, FieldTag::kTarget);
      const bool is_first = book.links.insert({kind, source, target}).second;
      // Settings links may share kind, source and target, and the set then keeps just one of them.
      Require(is_first || kind == LinkKind::kSettings, link, "repeats another link");
      CheckEnd(book, link, source, FieldTag::kSourceName, FieldTag::kSourceKind);
      CheckEnd(book, link, target, FieldTag::kTargetName, FieldTag::kTargetKind);
      // This goes from link to field, and CheckChain goes from field to link, so together they
      // catch a missing half on either side. The source is the place and the target is the entry
      // routed there: a kLocation link from 3 to 7 demands that entry 7 has 3 in its location
      // field.
      if ((kind == LinkKind::kLocation || kind == LinkKind::kAddress) &&
          book.entries.contains(target)) {
        const FieldTag field =
            kind == LinkKind::kLocation ? FieldTag::kLocation : FieldTag::kAddressLink;
        Require(Number(book.entries.at(target), field) == source, link, "mirrors no field");
      }
    }
    return book;
  }

  void CheckEnd(const Book& book, const RecordCursor& link, RecordId end, FieldTag name,
                FieldTag kind) {
    const auto found = book.entries.find(end);
    Require(found != book.entries.end(), link, "links an entry that is gone");
    // Require has only noted the fault, and without an entry there is no name or kind to compare.
    if (found == book.entries.end()) return;
    Require(RequireStep(link.Data(name)) == RequireStep(found->second.Data(FieldTag::kName)), link,
            "has another name than its end");
    Require(Number(link, kind) == Number(found->second, FieldTag::kEntryKind), link,
            "has another kind than its end");
  }

  void CheckRoutes(const Book& book) {
    for (const auto& [id, entry] : book.entries) {
      CheckChain(book, entry, FieldTag::kLocation, LinkKind::kLocation);
      CheckChain(book, entry, FieldTag::kAddressLink, LinkKind::kAddress);
      const auto original = book.entries.find(Number(entry, FieldTag::kAddressLink));
      // Homes are compared in the public directory alone. An entry whose original is gone is left
      // to CheckChain, which reports it.
      if (original != book.entries.end() && entry.reference().file == kDirectoryFile) {
        Require(Home(entry) == Home(original->second), entry, "lives apart from its original");
      }
    }
  }

  // No location counts as this post office, so an entry with location 0 and one that names own_
  // have the same home.
  RecordId Home(const RecordCursor& entry) const {
    const RecordId location = Number(entry, FieldTag::kLocation);
    return location != 0 ? location : own_;
  }

  void CheckChain(const Book& book, const RecordCursor& entry, FieldTag field, LinkKind kind) {
    RecordId next = Number(entry, field);
    Require(next == 0 || book.links.contains({kind, next, entry.id()}), entry,
            "has a location or an address link without its link");
    std::set<RecordId> met = {entry.id()};
    // Follows the field until it reaches 0, a missing entry or one already met. With 5 routed to 8
    // and 8 back to 5, the walk adds 8, fails to add 5 again and stops with next at 5. Only a walk
    // that ends at 0 is sound, so one test covers both circles and gaps.
    while (book.entries.contains(next) && met.insert(next).second) {
      next = Number(book.entries.at(next), field);
    }
    Require(next == 0, entry, "is routed in a circle, or through an entry that is gone");
  }

  // The location must name own_ outright here; unlike in Home, 0 does not count. A user with an
  // address link is not local either.
  bool IsLocalUser(const RecordCursor& entry) const {
    return Kind(entry) == EntryKind::kUser && Number(entry, FieldTag::kLocation) == own_ &&
           Number(entry, FieldTag::kAddressLink) == 0;
  }

  void CheckActiveUsers(const Book& directory) {
    uint32_t active = 0;
    for (const auto& [id, entry] : directory.entries) {
      if (IsLocalUser(entry) && (entry.flags() & kUncountedUserFlag) == 0) ++active;
    }
    const uint32_t counted = Number(facts_, FieldTag::kActiveUserCount);
    Require(counted == active, facts_,
            "counts " + std::to_string(counted) + " active users of " + std::to_string(active));
  }

  // A local user needs no mailbox when the post office record names a mobile owner, and a post
  // office needs one only while it has no location.
  bool NeedsMailbox(const RecordCursor& entry) const {
    return Kind(entry) == EntryKind::kBoard ||
           (Kind(entry) == EntryKind::kPostOffice && Number(entry, FieldTag::kLocation) == 0) ||
           (IsLocalUser(entry) && Number(facts_, FieldTag::kMobileOwner) == 0);
  }

  // An entry that has moved may have kept a mailbox which it does not need.
  void CheckMailboxes(const Book& directory, const std::string& path) {
    std::set<uint32_t> owned;
    for (const auto& [id, entry] : directory.entries) {
      const StoreFileId mailbox(Number(entry, FieldTag::kMailbox));
      Require(!mailbox.is_null() || !NeedsMailbox(entry), entry, "lacks its mailbox");
      if (mailbox.is_null()) continue;
      // Noted before the file is opened, so that a mailbox which fails to open is not also
      // reported as belonging to no entry.
      owned.insert(mailbox.index());
      const auto file = StoreFileReference::Open(store_, mailbox);
      Require(file.ok(), entry, "names a mailbox that does not open");
      if (file.ok()) CheckPrivateDirectory(directory, id, mailbox);
    }
    for (const std::string& name : ListDirectory(path)) {
      if (!name.starts_with("u0") || leftovers_allowed()) continue;
      // The digits after the "u" are read as hexadecimal up to the first character that is none: a
      // name starting with "u000001f." gives 31, to be found among the indexes above.
      const auto number = static_cast<uint32_t>(std::stoul(name.substr(1), nullptr, 16));
      if (!owned.contains(number)) faults_.push_back(name + ": belongs to no entry");
    }
  }

  void CheckPrivateDirectory(const Book& directory, RecordId owner, StoreFileId mailbox) {
    const RecordCursor facts = RequireStep(OpenRecord(store_, {mailbox, kFileRecord}));
    // Also catches two entries that name the same mailbox, since its one holder can match only one
    // of them.
    Require(Number(facts, FieldTag::kHolder) == owner, facts, "names another owner");
    const Book own = Load(mailbox);
    CheckRoutes(own);
    for (const auto& [id, entry] : own.entries) {
      const RecordId original = Number(entry, FieldTag::kPublicEntry);
      // Leftovers excuse only copies of deleted entries. A copy of an entry that still exists
      // needs its link in either mode.
      if (original == 0 || (leftovers_allowed() && !directory.entries.contains(original))) continue;
      Require(directory.links.contains({LinkKind::kPrivateCopy, owner, original}), entry,
              "is a copy that no link announces");
    }
  }

  void CheckContainers(const Book& directory) {
    if (leftovers_allowed()) return;
    for (const RecordCursor& container : Records({kMessageIndexFile, kContainersByOwner})) {
      // A viewer of 0 means that the container names none, so only its owner has to exist.
      const RecordId viewer = Number(container, FieldTag::kPublicEntry);
      Require(directory.entries.contains(Number(container, FieldTag::kContainerOwner)) &&
                  (viewer == 0 || directory.entries.contains(viewer)),
              container, "is the container of an entry that is gone");
    }
  }

  PostOfficeHandle& store_;
  Leftovers leftovers_;
  // Initialised in the order of declaration: this needs store_, and own_ needs this.
  RecordCursor facts_ = RequireStep(OpenRecord(store_, kPostOfficeRecord));
  RecordId own_ = Number(facts_, FieldTag::kOwnEntry);
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> CheckDirectory(const std::string& post_office_path, Leftovers leftovers) {
  // The checker keeps a reference to the store, so the post office has to stay open until Run
  // returns.
  const auto post_office = OpenQuietly(post_office_path);
  return DirectoryChecker(post_office->store(), leftovers).Run(post_office_path);
}

}  // namespace ko::test
