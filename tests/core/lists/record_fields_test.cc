/*
 * Checks how single fields of a record are read, changed, copied and deleted, and how a table row
 * ties an attribute to a field or to one bit of it. The tests change one folder through
 * ChangeFolder and read it back through a newly opened cursor. The last two tests cover what goes
 * beyond one field: undoing a failed change, and finding loops among parents.
 */
#include "core/lists/record_fields.h"

#include "core/lists/list_fixture.h"

namespace ko::test {
namespace {

class HandleFieldsTest : public ListFixture {
 protected:
  template <typename Change>
  ApiError ChangeFolder(Change change) {
    // The error that `change` returns becomes the answer, and it decides whether the change is
    // kept.
    return ChangeRecord(store(), {user_.mailbox, folder_}, change);
  }
  // A new cursor is opened on each call, so a check sees the stored record and not one read before
  // the change.
  RecordCursor Folder() { return OpenFolder(session(), folder_); }

  const RecordId folder_ = AddFolder("Sales");
};

TEST_F(HandleFieldsTest, OnlySomeAbsentFieldsHaveADefault) {
  EXPECT_THAT(ReadNumberField(Folder(), FieldTag::kSubtreeSize), IsOkAndHolds(0));
  EXPECT_THAT(ReadTextField(Folder(), FieldTag::kComments), IsOkAndHolds(""));
  EXPECT_THAT(GetFieldSize(Folder(), FieldTag::kComments), IsOkAndHolds(0));
  // For these fields absence is an error, whereas the three reads above answer zero or empty text.
  EXPECT_THAT(ReadNumberField(Folder(), FieldTag::kPropertyFlags), FailsWith(ApiError::kFailed));
  EXPECT_THAT(ReadTextField(Folder(), FieldTag::kWideName), FailsWith(ApiError::kFailed));

  ASSERT_OK(ChangeFolder([](RecordCursor& folder) {
    // The absent field counts as 0, so adding 5 gives 5, and taking 2 then gives 3.
    EXPECT_THAT(AddToNumberField(folder, FieldTag::kSubtreeSize, 5), IsOkAndHolds(5));
    EXPECT_THAT(AddToNumberField(folder, FieldTag::kSubtreeSize, -2), IsOkAndHolds(3));
    EXPECT_THAT(AddToNumberField(folder, FieldTag::kPropertyFlags, 1),
                FailsWith(ApiError::kFailed));
    EXPECT_EQ(DeleteField(folder, FieldTag::kRecordFlags), ApiError::kFailed);
    // The destination comes first and the source second, so the subtree count receives 3.
    EXPECT_OK(CopyField(folder, FieldTag::kSubtreeCount, folder, FieldTag::kSubtreeSize));
    EXPECT_OK(CopyField(folder, FieldTag::kComments, folder, FieldTag::kFolderName));
    // The source is absent here. The copy succeeds and leaves the destination alone, which is why
    // the comments still read "Sales" below.
    EXPECT_OK(CopyField(folder, FieldTag::kComments, folder, FieldTag::kAddressText));
    EXPECT_OK(DeleteField(folder, FieldTag::kSubtreeSize));
    // Deleting a field that is already gone succeeds.
    return DeleteField(folder, FieldTag::kSubtreeSize);
  }));
  // Number on the cursor tells an absent field from a zero, which ReadNumberField would hide.
  EXPECT_THAT(Folder().Number(FieldTag::kSubtreeSize), FailsWith(Status::kFieldAbsent));
  EXPECT_THAT(Folder().Number(FieldTag::kSubtreeCount), IsOkAndHolds(3));
  EXPECT_THAT(ReadPrefixedString(Folder(), FieldTag::kComments, "#"), IsOkAndHolds("#Sales"));
  // The prefix is put only before text that exists, so an absent field gives empty text and not
  // "#".
  EXPECT_THAT(ReadPrefixedString(Folder(), FieldTag::kAddressText, "#"), IsOkAndHolds(""));
}

TEST_F(HandleFieldsTest, TheRowsOfATableReadAndWriteTheirFields) {
  constexpr FieldAttribute kWide = {KO_ATTR_UNICODE_NAME, FieldTag::kWideName,
                                    FieldForm::kValueOrZero};
  constexpr FieldAttribute kMark = {KO_VALUE_U16 | 1, FieldTag::kRecordFlags, FieldForm::kBit,
                                    0x1000};
  constexpr FieldAttribute kOption = {KO_VALUE_U16 | 2, FieldTag::kPropertyFlags, FieldForm::kBit,
                                      0x800};
  const auto set = [&](const FieldAttribute& row, const AttributeInput& value) {
    return ChangeFolder(
        [&](RecordCursor& folder) { return WriteFieldAttribute(folder, row, value); });
  };
  // In little-endian order the last two letters are 6F 00 00 01. The two zero bytes side by side
  // belong to different letters, so they must not be taken for the end of the name.
  const std::string name = ModelList::Utf16Bytes(u"ZoĀ");

  // kValueOrZero makes the absent name read as a value of two bytes, where ReadTextField fails for
  // the same field.
  EXPECT_EQ(ReadFieldAttribute(Folder(), kWide)->SizeFor(kWide.id), 2U);
  EXPECT_EQ(ReadFieldAttribute(Folder(), kOption)->NumberFor(kOption.id), 0U);
  ASSERT_OK(set(kWide, name));
  ASSERT_OK(set(kMark, 7U));
  ASSERT_OK(set(kOption, 1U));
  EXPECT_EQ(ReadFieldAttribute(Folder(), kWide)->text(), name);
  EXPECT_THAT(ReadPrefixedString(Folder(), kWide.tag, "#"),
              IsOkAndHolds(ModelList::Utf16Bytes(u"#ZoĀ")));
  // A row for a bit takes a number other than zero as "set", so 7 was written and 1 is read back.
  EXPECT_EQ(ReadFieldAttribute(Folder(), kMark)->NumberFor(kMark.id), 1U);
  // The field was absent before, so setting the option creates it with just that bit.
  EXPECT_THAT(Folder().Number(kOption.tag), IsOkAndHolds(0x800));
  ASSERT_OK(set(kMark, 0U));
  EXPECT_EQ(Folder().flags() & kMark.bit, 0U);
}

TEST_F(HandleFieldsTest, AChangeThatFailsLeavesNeitherAFieldNorAChangeNumber) {
  // The first stamp makes the record grow, which draws on the same counter.
  ASSERT_OK(ChangeFolder(StampChangeNumber));
  ASSERT_OK(ChangeFolder(StampChangeNumber));
  const uint32_t stamp = *Folder().Number(FieldTag::kChangeNumber);
  EXPECT_EQ(ChangeFolder([](RecordCursor& folder) {
              EXPECT_OK(StampChangeNumber(folder));
              return ApiError::kNotPermitted;
            }),
            ApiError::kNotPermitted);
  EXPECT_THAT(Folder().Number(FieldTag::kChangeNumber), IsOkAndHolds(stamp));
  ASSERT_OK(ChangeFolder(StampChangeNumber));
  // The undone stamp also gave its number back: the next one is stamp + 1 and not stamp + 2.
  EXPECT_THAT(Folder().Number(FieldTag::kChangeNumber), IsOkAndHolds(stamp + 1));
}

TEST_F(HandleFieldsTest, ARecordCannotGoBeneathItselfNorIntoALoop) {
  const RecordId child = AddFolder("Child", folder_);
  const RecordId other = AddFolder("Other");
  const auto move_beneath = [&](RecordId moved, RecordId target) {
    return CheckNotAncestor(store(), {user_.mailbox, moved}, target, FieldTag::kParent);
  };
  EXPECT_EQ(move_beneath(folder_, folder_), ApiError::kLoop);
  EXPECT_EQ(move_beneath(folder_, child), ApiError::kLoop);
  // Going up from the child meets Sales and then the root, but never Other, so this move is
  // allowed.
  EXPECT_OK(move_beneath(other, child));
  ASSERT_OK(
      ChangeFolder([&](RecordCursor& folder) { return folder.Set(FieldTag::kParent, child); }));
  // Sales and its child are now each other's parent. Going up from the child meets neither Other
  // nor the root, so the check has to notice the circle itself in order to end.
  EXPECT_EQ(move_beneath(other, child), ApiError::kLoop);
}

}  // namespace
}  // namespace ko::test
