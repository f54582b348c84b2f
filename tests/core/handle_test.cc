#include "core/handle.h"

#include <map>
#include <memory>

#include "support/status_matchers.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;

constexpr AttributeId kShortAttribute = KO_VALUE_U16 | 0x701;
constexpr AttributeId kLongAttribute = KO_VALUE_U32 | 0x702;
constexpr AttributeId kBlockAttribute = KO_VALUE_TEXT | 0x703;
constexpr AttributeId kUntypedAttribute = 0x30000704;

class FixedHandle : public Handle {
 public:
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
    const auto found = values_.find(id);
    return found != values_.end() ? found->second : Handle::GetAttribute(id);
  }

 private:
  std::map<AttributeId, AttributeValue> values_ = {
      {kShortAttribute, AttributeValue::Number(0x41414242)},
      {kLongAttribute, AttributeValue::Number(0x43434343)},
      {kUntypedAttribute, AttributeValue::Number16(0x4444)},
      {kBlockAttribute, AttributeValue::Binary(AsBytes("\0ab\0c"sv))},
      {KO_ATTR_NAME, AttributeValue::Text("Ann")},
      {KO_ATTR_UNICODE_NAME, AttributeValue::Text(std::string("A\0n\0"sv))},
  };
};

TEST(HandleTest, ACallerGetsExactlyTheBytesThatTheSizePromises) {
  const std::pair<AttributeId, std::string_view> cases[] = {
      {kShortAttribute, "BB"},        {kLongAttribute, "CCCC"},
      {KO_ATTR_NAME, "Ann\0"sv},      {KO_ATTR_UNICODE_NAME, "A\0n\0\0\0"sv},
      {kBlockAttribute, "\0ab\0c"sv},
  };
  FixedHandle handle;
  for (const auto& [id, bytes] : cases) {
    SCOPED_TRACE(id);
    std::string buffer(9, '.');
    // An odd address, since a caller's buffer need not be aligned.
    ASSERT_OK(handle.CopyAttributeTo(id, &buffer[1]));
    EXPECT_EQ(buffer, "." + std::string(bytes) + std::string(8 - bytes.size(), '.'));
    EXPECT_THAT(handle.GetAttrSize(id), IsOkAndHolds(bytes.size()));
  }
  std::string buffer = "....";
  ASSERT_OK(handle.CopyAttributeTo(kUntypedAttribute, buffer.data()));
  EXPECT_EQ(buffer, "DD..");
}

TEST(HandleTest, AnswersQuestionsAboutAnAttributeInPlace) {
  FixedHandle handle;
  const auto ask = [&](AttributeId question, AttributeId about) -> ApiResult<uint32_t> {
    KO_RETURN_IF_ERROR(handle.CopyAttributeTo(question, &about));
    return about;
  };
  EXPECT_THAT(ask(KO_ATTR_VALUE_TYPE, kShortAttribute), IsOkAndHolds(KO_VALUE_U16));
  EXPECT_THAT(ask(KO_ATTR_VALUE_SIZE, KO_ATTR_UNICODE_NAME), IsOkAndHolds(6));
  EXPECT_THAT(ask(KO_ATTR_MAY_SET, KO_ATTR_NAME), IsOkAndHolds(1));
  EXPECT_THAT(ask(KO_ATTR_VALUE_TYPE, kUntypedAttribute), FailsWith(ApiError::kUnknownAttribute));
  EXPECT_THAT(ask(KO_ATTR_VALUE_SIZE, KO_ATTR_UNICODE_COMMENTS),
              FailsWith(ApiError::kUnknownAttribute));
  EXPECT_THAT(ask(KO_ATTR_RECORD_CLASS, 0), FailsWith(ApiError::kFailed));
}

TEST(HandleTest, TypedReadsSeeWhatACallerWouldAndRefuseTheOtherKind) {
  FixedHandle handle;
  EXPECT_THAT(handle.GetNumber(kShortAttribute), IsOkAndHolds(0x4242));
  EXPECT_THAT(handle.GetText(KO_ATTR_NAME), IsOkAndHolds("Ann"));
  EXPECT_THAT(handle.GetNumber(KO_ATTR_NAME), FailsWith(ApiError::kFailed));
  EXPECT_THAT(handle.GetText(kLongAttribute), FailsWith(ApiError::kFailed));
}

TEST(HandleTest, ACallersValueIsReadAtItsOwnWidth) {
  const auto alone = std::make_unique<uint16_t>(7);
  EXPECT_EQ(AttributeInput::FromCaller(kShortAttribute, alone.get()).Number(), 7U);
  EXPECT_EQ(AttributeInput::FromCaller(kUntypedAttribute, alone.get()).Number16(), 7U);
  const char text[] = "A\0\0\1\0";
  EXPECT_EQ(AttributeInput::FromCaller(KO_ATTR_NAME, text).Text(), "A");
  EXPECT_EQ(AttributeInput::FromCaller(KO_ATTR_UNICODE_NAME, text).Text(), "A\0\0\1"sv);
}

}  // namespace
}  // namespace ko::test
