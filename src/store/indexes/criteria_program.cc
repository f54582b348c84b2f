/*
 * Builds, checks and runs postfix programs over a record. The builder methods append 16-bit tokens
 * to one byte body, with an operand behind each constant or field token. IsWellFormed walks that
 * body and tracks only the stack depth; EvaluateCriteria makes that check first and then walks the
 * same instructions with real values. The order matters, because the evaluation stack does not
 * check its own bounds.
 */
#include "store/indexes/criteria_program.h"

#include <array>
#include <cstddef>
#include <optional>

#include "store/records/record_cursor.h"

namespace ko {
namespace {

constexpr size_t kEvaluationStackSize = 12;
// Only the low half of the result counts: a bottom value of 0x10000 gives 0 under this mask, so
// the record does not pass, while 0x10001 gives 1 and passes.
constexpr uint32_t kCriteriaResultMask = 0xFFFF;

struct Instruction {
  CriteriaToken token;
  uint32_t operand = 0;
};

// A last odd byte is no part of the body.
ByteReader InstructionsOf(ByteView body) { return ByteReader(body.first(body.size() / 2 * 2)); }

// Tokens without an operand keep operand 0. Unknown tokens are returned as they are, and an
// operand that is cut short shows only in the reader's ok(), so IsWellFormed looks at both after
// the call.
Instruction ReadInstruction(ByteReader& reader) {
  const auto token = static_cast<CriteriaToken>(reader.U16());
  if (token == CriteriaToken::kConstant) return {token, reader.U32()};
  if (token == CriteriaToken::kField) return {token, reader.U16()};
  return {token};
}

// Decodes whole instructions instead of searching for bytes, so a constant whose bytes happen to
// equal a token is not taken for one. Tokens without an operand match through their default
// operand of 0.
bool HasInstruction(ByteView body, Instruction wanted) {
  for (ByteReader reader = InstructionsOf(body); !reader.AtEnd();) {
    const Instruction next = ReadInstruction(reader);
    if (next.token == wanted.token && next.operand == wanted.operand) return true;
  }
  return false;
}

// How many values the token takes off the stack before it pushes one; nothing for an unknown token.
std::optional<size_t> ValuesTakenBy(CriteriaToken token) {
  switch (token) {
    case CriteriaToken::kConstant:
    case CriteriaToken::kField:
    case CriteriaToken::kRecordType:
    case CriteriaToken::kRecordFlags:
      return 0;
    case CriteriaToken::kNot:
      return 1;
    case CriteriaToken::kLess:
    case CriteriaToken::kLessOrEqual:
    case CriteriaToken::kGreater:
    case CriteriaToken::kGreaterOrEqual:
    case CriteriaToken::kEqual:
    case CriteriaToken::kNotEqual:
    case CriteriaToken::kBitAnd:
    case CriteriaToken::kBitOr:
    case CriteriaToken::kAnd:
    case CriteriaToken::kOr:
      return 2;
  }
  return std::nullopt;
}

struct StackValue {
  uint32_t number = 0;
  // False for an absent field, and for a bitwise result made from one. This tells an absent field
  // from one that holds 0.
  bool is_present = true;
};

StackValue TruthValue(bool holds) { return {holds ? 1U : 0U}; }

bool RelationHolds(CriteriaToken op, uint32_t a, uint32_t b) {
  switch (op) {
    case CriteriaToken::kLess:
      return a < b;
    case CriteriaToken::kLessOrEqual:
      return a <= b;
    case CriteriaToken::kGreater:
      return a > b;
    case CriteriaToken::kGreaterOrEqual:
      return a >= b;
    case CriteriaToken::kEqual:
      return a == b;
    case CriteriaToken::kNotEqual:
      return a != b;
    case CriteriaToken::kAnd:
      return a != 0 && b != 0;
    default:
      return a != 0 || b != 0;
  }
}

// Outcomes of comparisons are themselves present. For an absent field, "field equals 1" gives 0
// and a kNot after it gives 1, but kNot right on the absent field gives 0. An absent operand also
// makes kOr give 0, whatever the other side holds.
StackValue ApplyBinaryOperator(CriteriaToken op, StackValue a, StackValue b) {
  const bool both_present = a.is_present && b.is_present;
  if (op == CriteriaToken::kBitAnd) return {a.number & b.number, both_present};
  if (op == CriteriaToken::kBitOr) return {a.number | b.number, both_present};
  return TruthValue(both_present && RelationHolds(op, a.number, b.number));
}

// Only for a well-formed program, which stays within it.
class EvaluationStack {
 public:
  void Push(StackValue value) { values_[size_++] = value; }
  StackValue Pop() { return values_[--size_]; }
  // A program may end with more than one value on the stack, and the first one pushed decides.
  // Constants 1 and then 0 with no operator leave 1 here, so the record passes.
  StackValue bottom() const { return values_[0]; }

 private:
  std::array<StackValue, kEvaluationStackSize> values_;
  size_t size_ = 0;
};

// The value that the instruction pushes, after taking its operands off the stack.
Result<StackValue> Perform(Instruction instruction, EvaluationStack& stack,
                           const RecordCursor& record) {
  switch (instruction.token) {
    case CriteriaToken::kConstant:
      return StackValue{instruction.operand};
    case CriteriaToken::kField: {
      KO_ASSIGN_OR_RETURN(const auto entry,
                          IfPresent(record.FindField(static_cast<FieldTag>(instruction.operand))));
      return StackValue{entry ? entry->value : 0, entry.has_value()};
    }
    case CriteriaToken::kRecordType:
      return StackValue{static_cast<uint32_t>(record.type())};
    case CriteriaToken::kRecordFlags:
      return StackValue{record.flags()};
    case CriteriaToken::kNot:
      // Negation is a comparison with 0: 5 becomes 0, and 0 becomes 1.
      return ApplyBinaryOperator(CriteriaToken::kEqual, stack.Pop(), {0});
    default: {
      // The right operand was pushed last and comes off first. It needs its own statement, since
      // C++ does not fix the order in which two Pop calls among the arguments would run. With 3,
      // 5, kLess the right side is 5 and the left is 3, which gives 1.
      const StackValue right = stack.Pop();
      return ApplyBinaryOperator(instruction.token, stack.Pop(), right);
    }
  }
}

}  // namespace

// The subject goes on the stack before the constant, which makes it the left operand: kLess with
// 10 asks whether the field is below 10.
CriteriaProgram& CriteriaProgram::AddFieldTerm(FieldTag tag, CriteriaToken op, uint32_t constant) {
  return PushField(tag).PushConstant(constant).AddOperator(op);
}

CriteriaProgram& CriteriaProgram::AddRecordTypeTerm(CriteriaToken op, uint32_t constant) {
  return AddOperator(CriteriaToken::kRecordType).PushConstant(constant).AddOperator(op);
}

CriteriaProgram& CriteriaProgram::AddRecordFlagsTerm(CriteriaToken op, uint32_t constant) {
  return AddOperator(CriteriaToken::kRecordFlags).PushConstant(constant).AddOperator(op);
}

CriteriaProgram& CriteriaProgram::AddOperator(CriteriaToken op) {
  ByteWriter(body_).U16(static_cast<uint16_t>(op));
  return *this;
}

CriteriaProgram& CriteriaProgram::PushField(FieldTag tag) {
  AddOperator(CriteriaToken::kField);
  ByteWriter(body_).U16(static_cast<uint16_t>(tag));
  return *this;
}

CriteriaProgram& CriteriaProgram::PushConstant(uint32_t constant) {
  AddOperator(CriteriaToken::kConstant);
  ByteWriter(body_).U32(constant);
  return *this;
}

// Tracks the depth without any values. Field, constant, kEqual gives depths 1, 2, 1 and is
// accepted. An empty body ends at depth 0 and is refused, so callers for whom an empty program
// means no filter must test empty() first.
bool CriteriaProgram::IsWellFormed() const {
  size_t depth = 0;
  for (ByteReader reader = InstructionsOf(body_); !reader.AtEnd();) {
    const std::optional<size_t> taken = ValuesTakenBy(ReadInstruction(reader).token);
    // The test against depth also keeps the subtraction below from wrapping under 0.
    if (!reader.ok() || !taken || *taken > depth) return false;
    depth = depth - *taken + 1;
    if (depth > kEvaluationStackSize) return false;
  }
  return depth > 0;
}

bool CriteriaProgram::ReadsField(FieldTag tag) const {
  return HasInstruction(body_, {CriteriaToken::kField, static_cast<uint32_t>(tag)});
}

bool CriteriaProgram::ReadsFlags() const {
  return HasInstruction(body_, {CriteriaToken::kRecordFlags});
}

Result<bool> EvaluateCriteria(const CriteriaProgram& program, const RecordCursor& record) {
  if (!program.IsWellFormed()) return Status::kBadArgument;
  EvaluationStack stack;
  for (ByteReader reader = InstructionsOf(program.body()); !reader.AtEnd();) {
    KO_ASSIGN_OR_RETURN(const StackValue value, Perform(ReadInstruction(reader), stack, record));
    stack.Push(value);
  }
  return (stack.bottom().number & kCriteriaResultMask) != 0;
}

}  // namespace ko
