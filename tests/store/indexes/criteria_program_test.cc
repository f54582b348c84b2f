/*
 * Holds criteria programs, which pick records by a postfix list of 16-bit words, against outcomes
 * worked out by hand. One test checks the words that the builder writes. The others run programs
 * on one stored record, mostly from words spelled out here, so that broken forms can be tried too.
 */
#include "store/indexes/criteria_program.h"

#include "store/indexes/index_fixture.h"

namespace ko::test {
namespace {

using Token = CriteriaToken;

// Written as the words of the body, to pin the stored form.
CriteriaProgram ProgramOfWords(const std::vector<uint16_t>& words) {
  Bytes body;
  for (const uint16_t word : words) ByteWriter(body).U16(word);
  return CriteriaProgram(body);
}

class CriteriaTest : public RecordTest {
 protected:
  // Field 4 is 7, and there is no field 5.
  RecordCursor record_ = Open(AddEntry({{FieldTag::kParent, 7U}}, {.user_flags = 0x80000}));
};

TEST_F(CriteriaTest, BuilderWritesPostfixWords) {
  CriteriaProgram built;
  built.AddFieldTerm(FieldTag::kOriginFolder, Token::kEqual, 7)
      .AddRecordFlagsTerm(Token::kBitAnd, 0x80000)
      .AddOperator(Token::kNot)
      .AddRecordTypeTerm(Token::kLess, 9);
  // A field is 0x116 and its tag, a constant is 0x115 with its low half before its high one, so
  // 0x80000 becomes 0 and 8. Operators follow their operands.
  const CriteriaProgram expected = ProgramOfWords({0x116, 458, 0x115, 7, 0, 0x10E, 0x118, 0x115, 0,
                                                   8, 0x110, 0x101, 0x117, 0x115, 9, 0, 0x10A});
  EXPECT_EQ(ToBytes(built.body()), ToBytes(expected.body()));
}

TEST_F(CriteriaTest, ComparisonsAreUnsigned) {
  // The outcomes for field 4 against 6, 7 and 0xFFFFFFFF.
  const std::pair<uint16_t, std::string> cases[] = {{0x10A, "001"}, {0x10B, "011"}, {0x10C, "100"},
                                                    {0x10D, "110"}, {0x10E, "010"}, {0x10F, "101"}};
  // For 0x10A, less than, 7 gives 001. A signed comparison would take 0xFFFFFFFF for -1 and turn
  // the last digit.
  for (const auto& [op, expected] : cases) {
    std::string outcomes;
    for (const uint32_t constant : {6U, 7U, 0xFFFFFFFFU}) {
      const auto program = CriteriaProgram().AddFieldTerm(FieldTag::kParent, Token{op}, constant);
      outcomes += RequireStep(EvaluateCriteria(program, record_)) ? '1' : '0';
    }
    EXPECT_EQ(outcomes, expected) << op;
  }
}

// A comparison with an absent field is false, so != is not the reverse of ==. A bitwise or with 1
// still leaves a value that counts at the end, but not in a further comparison. The low 16 bits
// decide at the end: 0x80000 alone fails, though a logical and takes it for true.
TEST_F(CriteriaTest, AbsenceAndTheLowHalfDecideTheOutcome) {
  const struct {
    const char* what;
    std::vector<uint16_t> words;
    bool passes;
  } cases[] = {
      {"absent != 1", {0x116, 5, 0x115, 1, 0, 0x10F}, false},
      {"not (absent == 1)", {0x116, 5, 0x115, 1, 0, 0x10E, 0x101}, true},
      {"not absent", {0x116, 5, 0x101}, false},
      {"absent or 1", {0x116, 5, 0x115, 1, 0, 0x114}, false},
      {"(absent == 1) or 1", {0x116, 5, 0x115, 1, 0, 0x10E, 0x115, 1, 0, 0x114}, true},
      {"(absent | 1) == 1", {0x116, 5, 0x115, 1, 0, 0x112, 0x115, 1, 0, 0x10E}, false},
      {"absent | 1, whose value counts at the end", {0x116, 5, 0x115, 1, 0, 0x112}, true},
      {"absent & 1", {0x116, 5, 0x115, 1, 0, 0x110}, false},
      {"a flag in the high half", {0x118, 0x115, 0, 8, 0x110}, false},
      {"that flag and 1", {0x118, 0x115, 0, 8, 0x110, 0x115, 1, 0, 0x113}, true},
      {"1 and 0", {0x115, 1, 0, 0x115, 0, 0, 0x113}, false},
      {"type == 210", {0x117, 0x115, 210, 0, 0x10E}, true},
      {"0 under 1", {0x115, 0, 0, 0x115, 1, 0}, false},
      {"twelve values", std::vector<uint16_t>(12, 0x117), true},
  };
  for (const auto& test : cases) {
    EXPECT_THAT(EvaluateCriteria(ProgramOfWords(test.words), record_), IsOkAndHolds(test.passes))
        << test.what;
  }
}

// Refused are words without their operand words or stack values, and a thirteenth value on the
// stack, where twelve still pass.
TEST_F(CriteriaTest, MalformedProgramsAreRefused) {
  const std::vector<uint16_t> cases[] = {
      {},
      {0x117, 0x117, 0x111},
      {0xF007, 2, 0x117},
      {0x115, 1},
      {0x116},
      {0x117, 0x10E},
      {0x101},
      std::vector<uint16_t>(13, 0x117),
  };
  for (const auto& words : cases) {
    EXPECT_THAT(EvaluateCriteria(ProgramOfWords(words), record_), FailsWith(Status::kBadArgument))
        << testing::PrintToString(words);
  }
}

}  // namespace
}  // namespace ko::test
