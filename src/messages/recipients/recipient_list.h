// The places that a message is to be filed in: mailboxes, boards, and folders of the sender's.
// However many recipients lead to one place, it has one node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/api_error.h"
#include "messages/header/tagged_field.h"
#include "store/record_ids.h"

namespace ko {

class List;
class Session;

// A node's kind is the type of its recipient's name, or this for another post office's mailbox.
inline constexpr FieldType kPostOfficeKind = FieldType::kLocation;
// The kinds that go into the inbox of a mailbox.
inline constexpr TypeSet kInboxKinds = kUnmarkedTypes | kListTypes | kPostOfficeKind;

struct RecipientEntry {
  static RecipientEntry Folder(RecordId folder, RecordId user) {
    return {FieldType::kFolder, folder, user};
  }

  bool IsFolder() const { return kind == FieldType::kFolder; }
  bool IsBoard() const { return kind == FieldType::kBoard; }
  // The other kinds are named in the header and get nothing.
  bool IsFiled() const { return IsFolder() || IsBoard() || kInboxKinds.Contains(kind); }

  FieldType kind = {};
  RecordId value = 0;      // a directory entry, a board's link, or a folder
  RecordId container = 0;  // the entry whose mailbox is filed in; for a board, its link again
  uint32_t use_count = 1;
};

// A plain value: a submission that needs other places works on a copy.
class RecipientList {
 public:
  // Adds one use of the place that the source's current item leads to, for the header's `entry`.
  // The source is a directory, or a list of folders or boards. A route that loops answers -60.
  ApiError Add(List& source, FieldType kind, FieldId entry = kNoField);
  void Add(const RecipientEntry& node, FieldId entry = kNoField);

  // In the order of their first uses. A node has the first of its uses' kinds that is filed.
  std::vector<RecipientEntry> Nodes() const;
  bool empty() const { return uses_.empty(); }
  bool HoldsFolder(RecordId folder) const;
  bool HoldsBoard(RecordId board) const;

  // Takes back exactly the uses that were added for that entry.
  void RemoveUses(FieldId entry);
  // Those that go through another post office keep their kind. False when the entry has no use.
  bool SetKind(FieldId entry, FieldType kind);

  // For undoing: drops the uses that were added since there were `count`.
  size_t UseCount() const { return uses_.size(); }
  void KeepFirstUses(size_t count);

 private:
  struct Use {
    RecipientEntry node;
    FieldId entry = kNoField;
  };

  ApiError AddMailbox(Session& session, RecordId directory_entry, FieldType kind, FieldId entry);
  bool Holds(FieldType kind, RecordId value) const;

  std::vector<Use> uses_;
};

}  // namespace ko
