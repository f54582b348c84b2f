/*
 * Checks how an entry's property flags are resolved and how they decide its membership of the
 * directory updates board. The fixture adds such a board and a second post office to the store;
 * the tests then write flags, or switch membership directly, and read the outcome back as flags,
 * as a link from the board and as an inbox container. Steps within a test build on the state the
 * earlier ones left, so their order matters.
 */
#include "directory/entries/property_flags.h"

#include "core/lists/folder_containers.h"
#include "core/session/stored_setting.h"
#include "directory/entries/entry_fixture.h"

namespace ko::test {
namespace {

using ::testing::FieldsAre;

class PropertyFlagsTest : public EntryTest {
 protected:
  PropertyFlagsTest() { Reopen(); }

  // The second field of the answer is true while the value is inherited, and false once the entry
  // has flags of its own.
  EntryPropFlags Flags(RecordId entry) const {
    return RequireStep(GetEntryPropFlags(*session_, entry));
  }
  RecordId Container(RecordId viewer) const {
    return RequireStep(FindContainer(store(), {viewer, board_, kInboxFolder}));
  }

  RecordId board_ = Add({.kind = EntryKind::kBoard,
                         .name = "#Directory Updates",
                         .more_fields = {{FieldTag::kBoardSubtype, kDirectoryUpdateBoardSubtype}}});
  RecordId north_ = AddPostOffice("North");
};

TEST_F(PropertyFlagsTest, OtherPostOfficesAndUncountedUsersInheritFromTheOwn) {
  EXPECT_THAT(Flags(north_), FieldsAre(0x11U, true));
  // The own record supplies one default for other post offices and another for uncounted users
  // located here. The own entry, a counted user and an uncounted user at North match neither case
  // and stay at 0x11.
  ASSERT_OK(StoreFields(store(), {kDirectoryFile, own()},
                        {{FieldTag::kPostOfficePropertyFlags, 0x20U},
                         {FieldTag::kUncountedUserPropertyFlags, 0x40U}}));
  EXPECT_THAT(Flags(north_), FieldsAre(0x20U, true));
  EXPECT_THAT(Flags(Add({.name = "Here", .uncounted = true})), FieldsAre(0x40U, true));
  for (const RecordId entry : {own(), Add({.name = "Counted"}),
                               Add({.name = "There", .uncounted = true, .location = north_})}) {
    EXPECT_THAT(Flags(entry), FieldsAre(0x11U, true));
  }
}

TEST_F(PropertyFlagsTest, MembershipOfTheUpdatesBoardFollowsTheFlags) {
  // Each row starts from what the row before it left: 0x100 makes North a member after the flags
  // were cleared, but not after an explicit 0.
  const struct {
    std::optional<uint32_t> flags;
    bool member;
  } steps[] = {
      {0x4, true},           {0x6, true}, {std::nullopt, false}, {0x100, true}, {0x200, true},
      {std::nullopt, false}, {0, false},  {0x100, false},        {0x801, true}, {0x1, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    ASSERT_OK(Run(SetEntryPropFlags, north_, step.flags));
    EXPECT_THAT(Flags(north_), FieldsAre(step.flags.value_or(0x11), !step.flags));
    EXPECT_EQ(IsTied(LinkKind::kBoardListing, board_, north_), step.member);
    EXPECT_EQ(Container(north_) != 0, step.member);
  }
}

TEST_F(PropertyFlagsTest, NewMemberHasReadUpToTheLastMessageEvenAfterDeletions) {
  // The last number is 9 although three messages remain, so a new member's read mark must come
  // from the sequence number, not from the count.
  const RecordCursor shared =
      RequireStep(FindOrCreateContainer(store(), {own(), board_, kInboxFolder}));
  ASSERT_OK(StoreFields(store(), shared.reference(),
                        {{FieldTag::kLastSequenceNumber, 9U},
                         {FieldTag::kMessageCount, 3U},
                         {FieldTag::kTotalSize, 700U},
                         {FieldTag::kUnreadCount, 3U}}));
  ASSERT_OK(Run(SetDirectoryUpdatesMembership, north_, true));

  const RecordCursor container =
      RequireStep(OpenRecord(store(), {kMessageIndexFile, Container(north_)}));
  EXPECT_THAT(container.Number(FieldTag::kReadThrough), IsOkAndHolds(9U));
  EXPECT_EQ(RequireStep(ReadFolderTotals(container)), (FolderTotals{3, 700, 0, 0}));

  // The board's own totals outlast the post office's listing.
  ASSERT_OK(Run(SetDirectoryUpdatesMembership, own(), true));
  ASSERT_OK(Run(SetDirectoryUpdatesMembership, own(), false));
  EXPECT_EQ(RequireStep(GetBoardTotals(*session_, board_)).count, 3U);
}

TEST_F(PropertyFlagsTest, LinksToNamesakesAreToldApart) {
  const RecordId list = Add({.kind = EntryKind::kList, .name = "North"});
  // The list is added twice, yet one removal must untie it, and must leave the post office of the
  // same name tied.
  for (const RecordId member : {north_, list, list}) {
    ASSERT_OK(Run(SetDirectoryUpdatesMembership, member, true));
  }
  ASSERT_OK(Run(SetDirectoryUpdatesMembership, list, false));
  EXPECT_TRUE(IsTied(LinkKind::kBoardListing, board_, north_));
  EXPECT_FALSE(IsTied(LinkKind::kBoardListing, board_, list));
}

}  // namespace
}  // namespace ko::test
