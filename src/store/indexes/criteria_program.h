// The postfix byte code that decides whether a record belongs to an index, or to a cursor's walk.
//
//   CriteriaProgram().AddFieldTerm(tag, CriteriaToken::kEqual, 1).AddOperator(CriteriaToken::kNot)
#pragma once

#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "store/field_tag.h"
#include "store/status.h"

namespace ko {

class RecordCursor;

// A comparison or logical operator with an absent field as an operand gives 0. The bitwise
// operators hand the absence on.
enum class CriteriaToken : uint16_t {
  kNot = 0x101,
  kLess = 0x10A,
  kLessOrEqual = 0x10B,
  kGreater = 0x10C,
  kGreaterOrEqual = 0x10D,
  kEqual = 0x10E,
  kNotEqual = 0x10F,
  kBitAnd = 0x110,
  kBitOr = 0x112,
  kAnd = 0x113,
  kOr = 0x114,
  kConstant = 0x115,  // a u32 follows
  kField = 0x116,     // a tag follows
  kRecordType = 0x117,
  kRecordFlags = 0x118,
};

// Holds the body alone; stored, the header of its data block completes it. Wherever a program is
// optional, an empty one stands for none.
class CriteriaProgram {
 public:
  CriteriaProgram() = default;
  explicit CriteriaProgram(Bytes body) : body_(std::move(body)) {}

  // Each pushes the outcome of "subject `op` constant".
  CriteriaProgram& AddFieldTerm(FieldTag tag, CriteriaToken op, uint32_t constant);
  CriteriaProgram& AddRecordTypeTerm(CriteriaToken op, uint32_t constant);
  CriteriaProgram& AddRecordFlagsTerm(CriteriaToken op, uint32_t constant);

  CriteriaProgram& AddOperator(CriteriaToken op);
  CriteriaProgram& PushField(FieldTag tag);
  CriteriaProgram& PushConstant(uint32_t constant);

  bool empty() const { return body_.empty(); }
  ByteView body() const { return body_; }

  // Whether it has only known tokens with whole operands, and keeps its stack within 1 to 12.
  bool IsWellFormed() const;
  bool ReadsField(FieldTag tag) const;
  bool ReadsFlags() const;

 private:
  Bytes body_;
};

// Whether the record passes, which is when the low 16 bits of the bottom of the stack are not 0.
// A program that is not well formed answers 33404.
Result<bool> EvaluateCriteria(const CriteriaProgram& program, const RecordCursor& record);

}  // namespace ko
