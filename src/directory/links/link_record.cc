#include "directory/links/link_record.h"

#include "store/indexes/index_search.h"

namespace ko {
namespace {

ApiResult<std::vector<LinkRecord>> LinksInIndex(PostOfficeHandle& post_office, RecordId index,
                                                RecordReference entry,
                                                std::optional<LinkKind> kind) {
  const SearchKeys prefix =
      kind ? KeyStartsWith({entry.id, static_cast<uint32_t>(*kind)}) : KeyStartsWith({entry.id});
  KO_ASSIGN_OR_RETURN(const auto records, CollectRecords(post_office, {entry.file, index}, prefix));
  std::vector<LinkRecord> links;
  links.reserve(records.size());
  for (const RecordReference record : records) {
    KO_ASSIGN_OR_RETURN(const LinkRecord link, LinkRecord::Open(post_office, record));
    links.push_back(link);
  }
  return links;
}

}  // namespace

ApiResult<LinkRecord> LinkRecord::Open(PostOfficeHandle& post_office, RecordReference link) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office, link));
  if (record.type() != RecordType::kLink || record.is_deleted()) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const uint32_t kind, record.NumberOr(FieldTag::kLinkKind, 0));
  KO_ASSIGN_OR_RETURN(const RecordId source, record.NumberOr(FieldTag::kParent, 0));
  KO_ASSIGN_OR_RETURN(const RecordId target, record.NumberOr(FieldTag::kTarget, 0));
  return LinkRecord{{static_cast<LinkKind>(kind), source, target}, record};
}

// From the target's side, where the links of a kind are few: a post office or a list is the source
// of thousands.
ApiResult<std::optional<LinkRecord>> FindLink(PostOfficeHandle& post_office, StoreFileId file,
                                              const Link& link) {
  CriteriaProgram from_source;
  from_source.AddFieldTerm(FieldTag::kParent, CriteriaToken::kEqual, link.source);
  KO_ASSIGN_OR_RETURN(
      const auto found,
      FindFirstRecord(post_office, {file, kLinksByTarget},
                      KeyStartsWith({link.target, static_cast<uint32_t>(link.kind)}), from_source));
  if (!found) return std::nullopt;
  KO_ASSIGN_OR_RETURN(const LinkRecord record, LinkRecord::Open(post_office, *found));
  return record;
}

ApiResult<uint32_t> ReadLinkNumber(PostOfficeHandle& post_office, const Link& link,
                                   FieldTag field) {
  KO_ASSIGN_OR_RETURN(const auto found, FindLink(post_office, kDirectoryFile, link));
  if (!found) return 0U;
  KO_ASSIGN_OR_RETURN(const uint32_t number, found->record.NumberOr(field, 0));
  return number;
}

ApiResult<std::vector<LinkRecord>> LinksFrom(PostOfficeHandle& post_office, RecordReference source,
                                             std::optional<LinkKind> kind) {
  return LinksInIndex(post_office, kLinksBySource, source, kind);
}

ApiResult<std::vector<LinkRecord>> LinksTo(PostOfficeHandle& post_office, RecordReference target,
                                           std::optional<LinkKind> kind) {
  return LinksInIndex(post_office, kLinksByTarget, target, kind);
}

}  // namespace ko
