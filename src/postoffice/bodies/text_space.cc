#include "postoffice/bodies/text_space.h"

#include <array>
#include <optional>
#include <utility>

#include "postoffice/post_office.h"
#include "store/io/open_store_files.h"
#include "store/io/trouble_log.h"
#include "store/pages/page_layout.h"
#include "store/pages/text_file.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

constexpr RecordReference kTotalsRecord{kMessageIndexFile, kTextSpaceRecord};
constexpr std::array<std::pair<FieldTag, uint32_t TextSpaceTotals::*>, 5> kTotalsFields{{
    {FieldTag::kTextSpaceEnd, &TextSpaceTotals::end},
    {FieldTag::kMessageCount, &TextSpaceTotals::messages},
    {FieldTag::kTotalSize, &TextSpaceTotals::used_bytes},
    {FieldTag::kFreeExtentCount, &TextSpaceTotals::free_extents},
    {FieldTag::kFreeBytes, &TextSpaceTotals::free_bytes},
}};

Status WriteTextSpaceTotals(PostOfficeHandle& store, const TextSpaceTotals& totals) {
  FieldList fields;
  fields.reserve(kTotalsFields.size());
  for (const auto& [tag, member] : kTotalsFields) fields.push_back({tag, totals.*member});
  return SetFieldsAndCommit(store, kTotalsRecord, fields);
}

struct FreeExtent {
  RecordCursor record;
  TextRange range;
};

// A client that died within a commit can leave a key without its extent, or an extent without its
// keys. Such a range may be in use, and its record cannot be changed.
Result<bool> IsInBothIndexes(PostOfficeHandle& store, const RecordCursor& extent) {
  if (extent.is_deleted()) return false;
  for (const RecordId index : {kExtentsByOffset, kExtentsByLength}) {
    KO_ASSIGN_OR_RETURN(IndexHandle keys, OpenIndex(store, {kMessageIndexFile, index}));
    const Status sought = keys.SeekRecordKey(extent.id());
    if (sought == Status::kKeyNotFound) return false;
    KO_RETURN_IF_ERROR(sought);
  }
  return true;
}

// The extent that a search of one of the two extent indexes has found, if it found a sound one.
Result<std::optional<FreeExtent>> OpenExtent(PostOfficeHandle& store,
                                             Result<RecordReference> search) {
  KO_ASSIGN_OR_RETURN(const std::optional<RecordReference> found, IfFound(search));
  if (!found) return std::nullopt;
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(store, *found));
  KO_ASSIGN_OR_RETURN(const bool sound, IsInBothIndexes(store, record));
  if (!sound) return std::nullopt;
  KO_ASSIGN_OR_RETURN(const uint32_t offset, record.Number(FieldTag::kExtentOffset));
  KO_ASSIGN_OR_RETURN(const uint32_t length, record.Number(FieldTag::kExtentLength));
  return FreeExtent{record, {offset, length}};
}

// Both extent indexes have the text file as their first part, and a number as their second.
SearchKeys ExtentTerms(StoreFileId text_file, MatchMode mode, uint32_t number) {
  return {SearchKey::Number(0, text_file.value()), SearchKey::Number(1, number, mode)};
}

// The shortest sound extent that is long enough. One that reaches beyond the end of the used space
// can only come of damage; taking it would fail every time.
Result<std::optional<FreeExtent>> FindBestFit(PostOfficeHandle& store, IndexHandle& by_length,
                                              uint32_t length, uint32_t end) {
  Result<RecordReference> key =
      by_length.FindKey(ExtentTerms(kMessageTextFile, MatchMode::kAtOrAbove, length));
  for (; key.status() != Status::kKeyNotFound; key = by_length.NextKey()) {
    KO_ASSIGN_OR_RETURN(auto extent, OpenExtent(store, key));
    if (extent && extent->range.length >= length && extent->range.end() <= end) return extent;
  }
  return std::nullopt;
}

// Keeps the count of extents and of free bytes in step with the extent records.
class ExtentBook {
 public:
  ExtentBook(PostOfficeHandle& store, TextSpaceTotals& totals) : store_(store), totals_(totals) {}

  Status Add(StoreFileId text_file, TextRange range) {
    ++totals_.free_extents;
    totals_.free_bytes += range.length;
    KO_ASSIGN_OR_RETURN(auto record,
                        CreateRecord(store_, kMessageIndexFile, RecordType::kFreeExtent,
                                     {{FieldTag::kExtentLength, range.length},
                                      {FieldTag::kExtentOffset, range.offset},
                                      {FieldTag::kTextFile, text_file}}));
    return record.Commit();
  }

  Status Resize(FreeExtent& extent, TextRange range) {
    totals_.free_bytes += range.length - extent.range.length;
    KO_RETURN_IF_ERROR(extent.record.SetAll(
        {{FieldTag::kExtentOffset, range.offset}, {FieldTag::kExtentLength, range.length}}));
    return extent.record.Commit();
  }

  Status Remove(FreeExtent& extent) {
    --totals_.free_extents;
    totals_.free_bytes -= extent.range.length;
    return extent.record.Delete();
  }

  // For an extent whose range passes to another extent or to the end. It is gone from the disk
  // first, so that a crash in between strands the range and cannot offer it twice.
  Status Absorb(FreeExtent& extent) {
    KO_RETURN_IF_ERROR(Remove(extent));
    return FlushStoreFile(store_, kMessageIndexFile);
  }

 private:
  PostOfficeHandle& store_;
  TextSpaceTotals& totals_;
};

Result<TextRange> TakeFromExtent(PostOfficeHandle& store, TextSpaceTotals& totals,
                                 FreeExtent& extent, uint32_t length) {
  const TextRange whole = extent.range;
  if (whole.end() > totals.end) return Status::kBadFreeRange;
  ExtentBook book(store, totals);
  KO_RETURN_IF_ERROR(whole.length == length
                         ? book.Remove(extent)
                         : book.Resize(extent, {whole.offset + length, whole.length - length}));
  return TextRange{whole.offset, length};
}

// No send can succeed until enough mail is deleted, so the operator hears of it. The file itself is
// sound, and the handle goes on.
void ReportFullTextFile(PostOfficeHandle& store, const TextSpaceTotals& totals) {
  const Result<StoreFile*> text_file = FindOpenStoreFile(store, kMessageTextFile);
  if (!text_file.ok()) return;
  ReportFileTrouble(
      **text_file,
      {.severity = TroubleSeverity::kWarning, .event = TroubleEvent::kWrite, .offset = totals.end});
}

Result<TextRange> TakeFromEnd(PostOfficeHandle& store, TextSpaceTotals& totals, uint32_t length) {
  if (!FitsWithin(totals.end, length, kLogicalSpaceSize)) {
    ReportFullTextFile(store, totals);
    return Status::kNoSpace;
  }
  return TextRange{std::exchange(totals.end, totals.end + length), length};
}

// The free extents that touch a range.
struct Neighbours {
  std::optional<FreeExtent> before;
  std::optional<FreeExtent> after;
};

Result<Neighbours> FindNeighbours(PostOffice& post_office, StoreFileId text_file, TextRange range) {
  KO_ASSIGN_OR_RETURN(BodyIndexes* const indexes, post_office.body_indexes());
  IndexHandle& index = indexes->extents_by_offset;
  const SearchKeys below = ExtentTerms(text_file, MatchMode::kBelow, range.offset);
  const SearchKeys above = ExtentTerms(text_file, MatchMode::kAtOrAbove, range.offset);
  KO_ASSIGN_OR_RETURN(auto before, OpenExtent(post_office.store(), index.FindLastKey(below)));
  KO_ASSIGN_OR_RETURN(auto after, OpenExtent(post_office.store(), index.FindKey(above)));

  if (before && before->range.end() > range.offset) return Status::kBadFreeRange;
  if (after && after->range.offset < range.end()) return Status::kBadFreeRange;
  if (before && before->range.end() < range.offset) before.reset();
  if (after && after->range.offset > range.end()) after.reset();
  return Neighbours{before, after};
}

Status MergeFreedRange(PostOfficeHandle& store, TextSpaceTotals& totals, StoreFileId text_file,
                       TextRange range, Neighbours neighbours) {
  auto& [before, after] = neighbours;
  const uint32_t start = before ? before->range.offset : range.offset;
  const uint64_t end = after ? after->range.end() : range.end();
  if (end > totals.end) return Status::kBadFreeRange;

  ExtentBook book(store, totals);
  if (end == totals.end) {
    totals.end = start;
    if (after) KO_RETURN_IF_ERROR(book.Absorb(*after));
    return before ? book.Absorb(*before) : Status::kOk;
  }
  const TextRange merged{start, static_cast<uint32_t>(end - start)};
  if (!before) return after ? book.Resize(*after, merged) : book.Add(text_file, merged);
  if (after) KO_RETURN_IF_ERROR(book.Absorb(*after));
  return book.Resize(*before, merged);
}

}  // namespace

Result<TextSpaceTotals> ReadTextSpaceTotals(PostOffice& post_office) {
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(post_office.store(), kTotalsRecord));
  TextSpaceTotals totals;
  for (const auto& [tag, member] : kTotalsFields) {
    KO_ASSIGN_OR_RETURN(totals.*member, record.Number(tag));
  }
  return totals;
}

Result<TextRange> AllocateTextSpace(PostOffice& post_office, uint32_t length, RangeUse use) {
  if (length == 0) return Status::kBadSpaceRequest;
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(BodyIndexes* const indexes, post_office.body_indexes());
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(TextSpaceTotals totals, ReadTextSpaceTotals(post_office));

  KO_ASSIGN_OR_RETURN(auto best_fit,
                      FindBestFit(store, indexes->extents_by_length, length, totals.end));
  KO_ASSIGN_OR_RETURN(const TextRange range, best_fit
                                                 ? TakeFromExtent(store, totals, *best_fit, length)
                                                 : TakeFromEnd(store, totals, length));
  totals.used_bytes += length;
  if (use == RangeUse::kMessage) ++totals.messages;
  KO_RETURN_IF_ERROR(WriteTextSpaceTotals(store, totals));
  if (const Result<StoreFile*> text_file = FindOpenStoreFile(store, kMessageTextFile);
      text_file.ok()) {
    WriteTextPagesAhead(**text_file, totals.end);
  }
  KO_RETURN_IF_ERROR(change.Commit());
  return range;
}

Status FreeTextSpace(PostOffice& post_office, StoreFileId text_file, TextRange range,
                     RangeUse use) {
  if (range.length == 0) return Status::kBadFreeRange;
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(TextSpaceTotals totals, ReadTextSpaceTotals(post_office));
  KO_ASSIGN_OR_RETURN(const Neighbours neighbours, FindNeighbours(post_office, text_file, range));
  KO_RETURN_IF_ERROR(MergeFreedRange(store, totals, text_file, range, neighbours));
  totals.used_bytes -= range.length;
  if (use == RangeUse::kMessage) --totals.messages;
  KO_RETURN_IF_ERROR(WriteTextSpaceTotals(store, totals));
  return change.Commit();
}

}  // namespace ko
