#include "messages/recipients/recipient_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/lists/list.h"
#include "core/session/session.h"
#include "ko/directory_attributes.h"
#include "ko/message_attributes.h"
#include "messages/recipients/directory_route.h"

namespace ko {
namespace {

// Folders, boards and mailboxes are numbered in different files, so the number alone says nothing.
using PlaceKey = std::pair<FieldType, RecordId>;

PlaceKey KeyOfPlace(const RecipientEntry& node) {
  if (node.IsFolder() || node.IsBoard()) return {node.kind, node.value};
  return {FieldType::kTo, node.container};
}

// Mail goes to the end of the entry's route: a user's mailbox, or that of the post office which
// passes it on.
ApiResult<RecipientEntry> MailboxNode(Session& session, RecordId entry, FieldType kind) {
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_ASSIGN_OR_RETURN(const auto route, FollowLinks(*directory, entry, KO_ATTR_NEXT_HOP));
  const bool passed_on = std::ranges::any_of(
      route, [](const DirectoryEntryFacts& hop) { return hop.Is(KO_ENTRY_IS_POST_OFFICE); });
  if (passed_on && kInboxKinds.Contains(kind)) kind = kPostOfficeKind;
  return RecipientEntry{kind, route.back().id, route.back().id};
}

}  // namespace

ApiError RecipientList::Add(List& source, FieldType kind, FieldId entry) {
  Session& session = source.GetSession();
  const ItemId item = source.Current();
  if (kind == FieldType::kFolder) {
    Add(RecipientEntry::Folder(item, session.UserEntryId()), entry);
  } else if (kind == FieldType::kBoard) {
    Add({kind, item, item}, entry);
  } else if (source.GetType() == KO_OBJECT_PRIVATE_DIRECTORY) {
    // Its ids mean nothing in the public directory.
    return AddMailbox(session, session.PostOfficeId(), kind, entry);
  } else {
    KO_ASSIGN_OR_RETURN(const RecordId post_office, source.GetNumber(KO_ATTR_LOCATION));
    return AddMailbox(session, post_office != 0 ? post_office : item, kind, entry);
  }
  return ApiError::kOk;
}

ApiError RecipientList::AddMailbox(Session& session, RecordId directory_entry, FieldType kind,
                                   FieldId entry) {
  KO_ASSIGN_OR_RETURN(const RecipientEntry node, MailboxNode(session, directory_entry, kind));
  Add(node, entry);
  return ApiError::kOk;
}

void RecipientList::Add(const RecipientEntry& node, FieldId entry) {
  uses_.push_back({node, entry});
}

std::vector<RecipientEntry> RecipientList::Nodes() const {
  std::vector<RecipientEntry> nodes;
  std::map<PlaceKey, size_t> index_of_place;
  for (const Use& use : uses_) {
    const auto [place, is_new] = index_of_place.emplace(KeyOfPlace(use.node), nodes.size());
    if (is_new) {
      nodes.push_back(use.node);
      continue;
    }
    RecipientEntry& node = nodes[place->second];
    node.use_count += use.node.use_count;
    if (!node.IsFiled()) node.kind = use.node.kind;
  }
  return nodes;
}

bool RecipientList::Holds(FieldType kind, RecordId value) const {
  return std::ranges::any_of(
      uses_, [&](const Use& use) { return use.node.kind == kind && use.node.value == value; });
}

bool RecipientList::HoldsFolder(RecordId folder) const { return Holds(FieldType::kFolder, folder); }

bool RecipientList::HoldsBoard(RecordId board) const { return Holds(FieldType::kBoard, board); }

void RecipientList::RemoveUses(FieldId entry) {
  std::erase_if(uses_, [entry](const Use& use) { return use.entry == entry; });
}

bool RecipientList::SetKind(FieldId entry, FieldType kind) {
  const auto use = std::ranges::find(uses_, entry, &Use::entry);
  if (use == uses_.end()) return false;
  if (use->node.kind != kPostOfficeKind) use->node.kind = kind;
  return true;
}

void RecipientList::KeepFirstUses(size_t count) { uses_.resize(std::min(count, uses_.size())); }

}  // namespace ko
