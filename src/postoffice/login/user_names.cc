#include "postoffice/login/user_names.h"

#include <vector>

#include "postoffice/entry_kinds.h"
#include "postoffice/post_office.h"
#include "store/indexes/index_handle.h"
#include "store/text_trimming.h"

namespace ko {
namespace {

std::string InTwoParts(std::string_view last, std::string_view first) {
  return std::string(last).append(1, '\0').append(first);
}

std::vector<std::string> OtherStoredForms(std::string_view name) {
  if (const size_t split = name.find('\0'); split != std::string_view::npos) {
    return {std::string(name.substr(split + 1)).append(" ").append(name.substr(0, split))};
  }
  std::vector<std::string> forms;
  for (size_t at = name.size(); at-- > 0;) {
    if (name[at] == ' ') forms.push_back(InTwoParts(name.substr(at + 1), name.substr(0, at)));
  }
  return forms;
}

Result<IndexHandle> OpenLoginEntries(PostOffice& post_office, RecordId index) {
  CriteriaProgram can_log_in;
  for (const EntryKind kind : {EntryKind::kUser, EntryKind::kPostOffice}) {
    can_log_in.AddFieldTerm(FieldTag::kEntryKind, CriteriaToken::kEqual,
                            static_cast<uint32_t>(kind));
  }
  can_log_in.AddOperator(CriteriaToken::kOr);
  return OpenFilteredIndex(post_office.store(), {kDirectoryFile, index}, {}, can_log_in);
}

Result<RecordReference> FindStoredName(IndexHandle& index, uint16_t part, std::string name) {
  name.push_back('\0');
  return index.FindKey({SearchKey::Text(part, AsBytes(name))});
}

}  // namespace

std::string NormalizeUserName(std::string_view name) {
  std::string last(UpToNul(name));
  CollapseRepeatedChar(TrimChar(last, ' '), ' ');
  const size_t comma = last.find(',');
  if (comma == std::string::npos) return last;

  std::string first = last.substr(comma + 1);
  last.resize(comma);
  TrimTrailingChar(last, ' ');
  return TrimLeadingChar(first, ' ').empty() ? last : InTwoParts(last, first);
}

Result<RecordId> FindDirectoryName(PostOffice& post_office, std::string_view name) {
  KO_ASSIGN_OR_RETURN(IndexHandle by_name, OpenLoginEntries(post_office, kEntriesByName));
  KO_ASSIGN_OR_RETURN(IndexHandle by_hash, OpenLoginEntries(post_office, kEntriesByNameHash));
  KO_ASSIGN_OR_RETURN(const RecordReference entry, FindDirectoryName(by_name, &by_hash, name));
  return entry.id;
}

Result<RecordReference> FindDirectoryName(IndexHandle& by_name, IndexHandle* by_hash,
                                          std::string_view name) {
  std::string key(name);
  if (TrimTrailingChar(key, '\0').find('\0') == std::string::npos) key = NormalizeUserName(key);

  for (IndexHandle* index : {by_hash, &by_name}) {
    if (index == nullptr) continue;
    const Result<RecordReference> entry = FindStoredName(*index, 0, key);
    if (entry.status() != Status::kKeyNotFound) return entry;
  }
  return FindSwappedName(by_name, 0, key);
}

Result<RecordReference> FindSwappedName(IndexHandle& index, uint16_t part, std::string_view name) {
  for (const std::string& form : OtherStoredForms(name)) {
    const Result<RecordReference> entry = FindStoredName(index, part, form);
    if (entry.status() != Status::kKeyNotFound) return entry;
  }
  return Status::kKeyNotFound;
}

}  // namespace ko
