/*
 * Tells what kind of data a field tag stands for and where a record keeps it. A table worked out
 * at compile time answers for the built-in tags without touching a file. Other tags are looked up
 * in the dictionary, and nothing here keeps that answer, so a repeated request reads the record
 * again. The call for a list of tags uses the same look-up, one tag at a time.
 */
#include "store/records/attribute_definition.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "store/indexes/index_search.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// One more than 491, the highest tag below. A tag beyond the limit would stop the table from
// compiling.
constexpr size_t kBuiltInTagLimit = 492;

// A tag that is not built in has no kind.
using BuiltInDefinitions = std::array<AttributeDefinition, kBuiltInTagLimit>;
constexpr AttributeKind kNoAttributeKind{};

constexpr BuiltInDefinitions MakeBuiltInDefinitions() {
  BuiltInDefinitions table;
  // A default definition has the kind kNumber, so without this fill each gap in the table would
  // pass for a built-in number.
  table.fill({.kind = kNoAttributeKind});
  const auto define = [&table](AttributeKind kind, uint32_t flags,
                               std::initializer_list<uint16_t> tags) {
    for (const uint16_t tag : tags) table[tag] = {kind, flags};
  };
  // Inline is the absence of the sub-record and block flags, so a field with kCarried alone is
  // inline too.
  constexpr uint32_t kInline = 0;
  constexpr uint32_t kCarried = AttributeDefinition::kCarriedFlag;
  constexpr uint32_t kSubRecord = AttributeDefinition::kSubRecordFlag;
  constexpr uint32_t kBlock = AttributeDefinition::kBlockFlag;

  // By number, because the format defines many tags that the engine has no use or name for.
  define(AttributeKind::kByte, kInline, {146});
  define(AttributeKind::kBits, kInline, {77, 230, 231, 232, 241, 323, 355});
  define(AttributeKind::kBits, kCarried,
         {218, 219, 224, 228, 229, 266, 267, 268, 269, 286, 292, 293, 471});
  define(AttributeKind::kNumber, kInline,
         {0,   2,   6,   7,   11,  14,  15,  17,  31,  62,  63,  74,  75,  76,  101, 102, 103,
          104, 123, 125, 130, 131, 132, 142, 147, 148, 161, 201, 202, 203, 220, 225, 226, 227,
          233, 234, 235, 236, 237, 240, 263, 265, 281, 282, 283, 285, 287, 288, 289, 291, 294,
          301, 302, 305, 306, 307, 311, 312, 313, 314, 315, 321, 322, 324, 341, 342, 353, 354,
          411, 442, 443, 444, 445, 446, 447, 448, 451, 452, 454, 455, 456, 481, 491});
  define(AttributeKind::kNumber, kCarried, {78, 141, 216, 261, 284, 290});
  define(AttributeKind::kDate, kInline, {9, 12, 270, 271, 325, 403, 407, 409});
  define(AttributeKind::kTime, kInline, {10, 13, 280, 326, 404, 408, 410});
  define(AttributeKind::kRecordId, kInline,
         {3,   4,   5,   16,  61,  72,  124, 127, 204, 205, 206, 211,
          212, 213, 214, 327, 328, 329, 351, 352, 458, 482, 483});
  define(AttributeKind::kCode, kInline, {8});
  define(AttributeKind::kSubRecord, kSubRecord, {340, 350});
  define(AttributeKind::kSubRecord, kSubRecord | kCarried,
         {1,   30,  40,  60,  70,  100, 120, 140, 160, 200, 210, 260,
          300, 310, 320, 400, 420, 430, 440, 450, 470, 480, 490});
  define(AttributeKind::kSetting, kInline, {238, 239});
  define(AttributeKind::kCriteria, kBlock, {73});
  define(AttributeKind::kText, kBlock,
         {71, 121, 122, 126, 128, 129, 143, 144, 145, 215, 217, 221, 222, 242, 262, 264, 272, 441,
          472});
  define(AttributeKind::kPasswordBlock, kBlock, {401, 402, 405, 406, 412, 453, 457});
  define(AttributeKind::kUnicode, kBlock, {243, 244, 245});
  return table;
}

constexpr BuiltInDefinitions kBuiltInDefinitions = MakeBuiltInDefinitions();

// A definition without a kind counts as no definition; other failures to read it reach the caller
// unchanged.
Result<AttributeDefinition> ReadCustomDefinition(PostOfficeHandle& post_office, uint16_t tag) {
  KO_ASSIGN_OR_RETURN(const auto dictionary,
                      StoreFileReference::Open(post_office, kDictionaryFile));
  KO_ASSIGN_OR_RETURN(const std::optional<RecordReference> found,
                      FindFirstRecord(post_office, {dictionary.id(), kFieldDefinitionsIndex},
                                      KeyStartsWith({tag})));
  if (!found) return Status::kUnknownTag;
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office, *found));
  KO_ASSIGN_OR_RETURN(const std::optional<uint32_t> kind,
                      IfPresent(record.Number(FieldTag::kPartKind)));
  if (!kind) return Status::kUnknownTag;
  // Only the low 16 bits of the stored number count: 0x1000C would give 12, kText. The enum can
  // also hold numbers that have no enumerator.
  return AttributeDefinition{static_cast<AttributeKind>(static_cast<uint16_t>(*kind)),
                             record.flags()};
}

}  // namespace

// Tag 8 is answered from the table as kCode. Tag 18 is below the limit but has no kind, so it goes
// to the dictionary, as does tag 600, which the first test keeps from indexing past the table.
Result<AttributeDefinition> GetAttributeDefinition(PostOfficeHandle& post_office, FieldTag tag) {
  const auto number = static_cast<uint16_t>(tag);
  if (number < kBuiltInTagLimit && kBuiltInDefinitions[number].kind != kNoAttributeKind) {
    return kBuiltInDefinitions[number];
  }
  return ReadCustomDefinition(post_office, number);
}

// Kinds come back in the order of the tags, repeats included. One failing tag ends the call and
// drops the kinds found so far.
Result<std::vector<AttributeKind>> GetAttributeTypes(PostOfficeHandle& post_office,
                                                     std::span<const FieldTag> tags) {
  // Built-in tags never use the handle, so without this test a list of them would succeed on an
  // unusable one.
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  std::vector<AttributeKind> kinds;
  for (const FieldTag tag : tags) {
    KO_ASSIGN_OR_RETURN(const auto definition, GetAttributeDefinition(post_office, tag));
    kinds.push_back(definition.kind);
  }
  return kinds;
}

}  // namespace ko
