/*
 * Turns a caller's filter words into a plan: which index to walk, which criteria the entries must
 * meet, and how they may be counted. The words are first read, in a fixed order, into a selection,
 * from which both the criteria and the choice of index are derived. The plan for users and post
 * offices needs no words and keeps its criteria in the session for the next call.
 */
#include "directory/directory_filter.h"

#include <optional>
#include <set>

#include "core/session/session.h"
#include "directory/entries/directory_record.h"
#include "ko/directory_attributes.h"

namespace ko {
namespace {

constexpr NameLookup kPersonNames = {.names_in_parts = true, .tries_swapped_parts = true};
constexpr uint16_t kNamePartOfKindIndex = 1;

// What the words ask for.
struct EntrySelection {
  // With no kinds named, every kind passes, even under except. Otherwise except turns the answer
  // round: for all but users, a user gives true != true and is refused, and a board gives false !=
  // true and passes.
  bool Admits(EntryKind kind) const { return kinds.empty() || kinds.contains(kind) != except; }
  bool IsOneKind() const { return kinds.size() == 1 && !except; }
  bool IsOnly(EntryKind kind) const { return IsOneKind() && kinds.contains(kind); }

  bool narrow_order = false;
  std::optional<RecordId> location;
  bool unrouted = false;
  bool except = false;
  bool no_location = false;
  std::set<EntryKind> kinds;  // none for all
};

ApiResult<EntrySelection> ReadFilterWords(const DirectoryFilter& filter) {
  std::span<const uint32_t> words = filter.words;
  // Takes a word only when it is the next one, so the order of the calls below is the order in
  // which the words must come. One that is not taken stays and is later read as a kind.
  const auto take = [&](uint32_t word) {
    if (words.empty() || words.front() != word) return false;
    words = words.subspan(1);
    return true;
  };

  EntrySelection selection;
  selection.narrow_order = take(KO_FILTER_NARROW_ORDER);
  if (take(KO_FILTER_AT_PARENT)) {
    if (filter.location == nullptr) return ApiError::kMissingArgument;
    selection.location = filter.location->Current();
  }
  selection.unrouted = take(KO_FILTER_UNROUTED);
  if (selection.unrouted || take(KO_FILTER_ALL)) return selection;

  selection.except = take(KO_FILTER_EXCEPT);
  selection.no_location = take(KO_FILTER_NO_LOCATION);
  for (const uint32_t word : words) {
    const std::optional<EntryKind> kind = StoredEntryKind(word);
    if (!kind) return ApiError::kMissingArgument;
    selection.kinds.insert(*kind);
  }
  return selection;
}

// Builds the program in postfix order: each term is added first and then joined to what precedes
// it, so the first term gets no operator. Users and post offices at one location become user, post
// office, OR, location, AND.
CriteriaProgram CriteriaOf(const EntrySelection& selection) {
  CriteriaProgram program;
  bool first = true;
  const auto join = [&](CriteriaToken with) {
    if (!std::exchange(first, false)) program.AddOperator(with);
  };
  // A plain test for 0 would turn away the entries that lack the field.
  const auto require_none = [&](FieldTag tag) {
    // kNot must directly follow its own term. Added after the join, it would negate everything
    // gathered so far.
    program.AddFieldTerm(tag, CriteriaToken::kNotEqual, 0).AddOperator(CriteriaToken::kNot);
    join(CriteriaToken::kAnd);
  };

  for (const EntryKind kind : selection.kinds) {
    program.AddFieldTerm(FieldTag::kEntryKind,
                         selection.except ? CriteriaToken::kNotEqual : CriteriaToken::kEqual,
                         static_cast<uint32_t>(kind));
    // An excluded kind must differ from all those named. Joined by OR, "not a user or not a board"
    // would let every entry through.
    join(selection.except ? CriteriaToken::kAnd : CriteriaToken::kOr);
  }
  if (selection.no_location || selection.unrouted) require_none(FieldTag::kLocation);
  if (selection.unrouted) require_none(FieldTag::kAddressLink);
  if (selection.location) {
    program.AddFieldTerm(FieldTag::kLocation, CriteriaToken::kEqual, *selection.location);
    join(CriteriaToken::kAnd);
  }
  return program;
}

RecordQuery QueryByName(CriteriaProgram filter, NameLookup names) {
  return {.index = kEntriesByName,
          .filter = std::move(filter),
          .names = names,
          .second_index = kEntriesByNameHash,
          .third_index = kEntriesByWideName};
}

RecordQuery QueryOf(const EntrySelection& selection) {
  if (selection.unrouted) return {.index = kEntriesByAddressText, .filter = CriteriaOf(selection)};

  const bool has_users = selection.Admits(EntryKind::kUser);
  // The index by kind has no keys for users, so a selection that admits them goes by name. For one
  // other kind the prefix already does the choosing, and criteria are added only to test for a
  // missing location.
  if (!has_users && selection.IsOneKind() && !selection.location) {
    return {.index = kEntriesByKind,
            .prefix = KeyStartsWith({static_cast<uint32_t>(*selection.kinds.begin())}),
            .filter = selection.no_location ? CriteriaOf(selection) : CriteriaProgram(),
            .names = NameLookup{.key_part = kNamePartOfKindIndex}};
  }
  RecordQuery query = QueryByName(CriteriaOf(selection), has_users ? kPersonNames : NameLookup());
  if (selection.narrow_order) query.third_index = 0;
  return query;
}

}  // namespace

DirectoryPlan PlanUsersAndPostOffices(Session& session) {
  CriteriaProgram& filter = session.DirectoryCriteria();
  // Empty criteria mean that this session has not built them yet. The query gets a copy, so the
  // session's program stays whole for later plans.
  if (filter.empty()) {
    EntrySelection selection;
    selection.kinds = {EntryKind::kUser, EntryKind::kPostOffice};
    filter = CriteriaOf(selection);
  }
  return {.query = QueryByName(filter, kPersonNames), .count = CountShortCut::kUsersAndPostOffices};
}

ApiResult<DirectoryPlan> PlanFilteredDirectory(const DirectoryFilter& filter) {
  KO_ASSIGN_OR_RETURN(const EntrySelection selection, ReadFilterWords(filter));
  DirectoryPlan plan = {.query = QueryOf(selection)};
  // An unrouted selection names no kinds and so would seem to admit boards. Returning here keeps
  // the plan's defaults for boards, marked names and counting.
  if (selection.unrouted) return plan;

  const bool only_users = selection.IsOnly(EntryKind::kUser);
  // The short cut works from the sizes of whole indexes, so it cannot allow for any condition on
  // the location.
  if (only_users && !selection.location && !selection.no_location) {
    plan.count = CountShortCut::kUsers;
  }
  plan.has_marked_names = !only_users && !selection.IsOnly(EntryKind::kPostOffice);
  plan.has_boards = selection.Admits(EntryKind::kBoard);
  return plan;
}

}  // namespace ko
