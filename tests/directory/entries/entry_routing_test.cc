/*
 * Moves entries between post offices, turns users into aliases and back, and checks the location,
 * letter, mailbox, rights and user count that follow. Move and Address each run one change and
 * keep the old mailbox unless told otherwise. After the single cases come routes that would loop,
 * a circle planted in the file, and a long random series in which the directory checker is the
 * judge.
 */
#include "directory/entries/entry_routing.h"

#include <random>
#include <vector>

#include "core/lists/message_entry.h"
#include "directory/entries/entry_fixture.h"
#include "directory/entries/entry_texts.h"

namespace ko::test {
namespace {

class EntryRoutingTest : public EntryTest {
 protected:
  ApiError Move(RecordId entry, RecordId location, OldMailbox old = OldMailbox::kKeep) {
    return Run(MoveEntryToPostOffice, entry, location, old);
  }
  ApiError Address(RecordId entry, RecordId address, OldMailbox old = OldMailbox::kKeep) {
    return Run(ChangeEntryAddress, entry, address, old);
  }

  // Added in this order before each test body. Ann and Bob are the two counted users from which
  // the counts below start.
  RecordId north_ = AddPostOffice("North");
  RecordId ann_ = Add({.name = "Ann"});
  RecordId bob_ = Add({.name = "Bob"});
};

TEST_F(EntryRoutingTest, UserMovesWithAliasesAndLosesTheMailboxOnlyWhenAsked) {
  const RecordId alias = Add({.name = "Annie", .address_link = ann_});
  // An alias of an alias, so that a move of Ann has to be carried on over two steps.
  const RecordId second_alias = Add({.name = "Nan", .address_link = alias});
  const StoreFileId mailbox = Entry(ann_).mailbox;

  ASSERT_OK(Move(ann_, north_));
  EXPECT_EQ(Entry(second_alias).location, north_);
  // Ann is no longer counted while she is at North, which leaves Bob.
  EXPECT_EQ(ActiveUsers(), 1U);
  // Location 0 brings an entry home, just as own() does further down. The kept mailbox is taken up
  // again and not replaced.
  ASSERT_OK(Move(ann_, 0));
  EXPECT_EQ(Entry(ann_).mailbox, mailbox);

  ASSERT_OK(Move(ann_, north_, OldMailbox::kRemove));
  EXPECT_FALSE(HasFile(mailbox));
  ASSERT_OK(Move(ann_, own()));
  // The old mailbox was removed, so the way home had to make a new one that a user can log in to.
  EXPECT_OK(LogIn(*session_, "Ann"));
}

TEST_F(EntryRoutingTest, PostOfficeThatIsReachedDirectlyHasAMailboxAndNoLocation) {
  const RecordId beyond = AddPostOffice("Beyond", north_);
  ASSERT_OK(Move(beyond, own()));
  // The field is taken out altogether and does not hold own(), unlike the location of a user who
  // lives here.
  EXPECT_THAT(Number({kDirectoryFile, beyond}, FieldTag::kLocation),
              FailsWith(Status::kFieldAbsent));
  EXPECT_TRUE(HasFile(Entry(beyond).mailbox));
}

TEST_F(EntryRoutingTest, AliasLosesItsRightsAndIsAUserAgainWhenItEnds) {
  Tie(LinkKind::kRights, own(), ann_);
  // The flag has to outlast the time as an alias: Ann comes back below as R and not as L.
  ASSERT_OK(Run(SetEntryUncounted, ann_, true));
  // With Bob at North, an alias of his is remote as well, which gives the small a.
  ASSERT_OK(Move(bob_, north_));

  ASSERT_OK(Address(ann_, bob_, OldMailbox::kRemove));
  EXPECT_EQ(Letter(ann_), 'a');
  EXPECT_FALSE(IsTied(LinkKind::kRights, own(), ann_));
  EXPECT_TRUE(Entry(ann_).mailbox.is_null());

  // Address 0 ends the alias. The remote location that came with Bob goes too, and Ann gets a
  // mailbox here again.
  ASSERT_OK(Address(ann_, 0));
  EXPECT_EQ(Letter(ann_), 'R');
  EXPECT_TRUE(HasFile(Entry(ann_).mailbox));
}

TEST_F(EntryRoutingTest, OnlyAMailboxWithoutMailCountsAsEmpty) {
  // One inbox entry is the whole difference between Ann and Bob, who then make the same move.
  ASSERT_OK(AddMessageEntry(*session_, ann_, kInboxFolder, {.message_number = 1}).error);
  ASSERT_OK(Move(ann_, north_, OldMailbox::kRemoveIfEmpty));
  ASSERT_OK(Move(bob_, north_, OldMailbox::kRemoveIfEmpty));
  EXPECT_TRUE(HasFile(Entry(ann_).mailbox));
  EXPECT_TRUE(Entry(bob_).mailbox.is_null());
}

TEST_F(EntryRoutingTest, RoutesThatWouldLoopOrMakeNoSenseAreRefused) {
  const RecordId alias = Add({.name = "Annie", .address_link = ann_});
  // A user can serve as a location too, so a loop may run through Bob as well as through a post
  // office.
  const RecordId lodger = Add({.name = "Lodger", .location = bob_});
  EXPECT_EQ(Move(north_, north_), ApiError::kLoop);
  // Beyond is reached through North, so North at Beyond would leave neither with a way in.
  EXPECT_EQ(Move(north_, AddPostOffice("Beyond", north_)), ApiError::kLoop);
  EXPECT_EQ(Move(bob_, lodger), ApiError::kLoop);
  // A loop can mix both sorts of route: Annie leads to Ann by address, and Ann would lead to Annie
  // by location.
  EXPECT_EQ(Move(ann_, alias, OldMailbox::kRemove), ApiError::kLoop);
  EXPECT_EQ(Address(ann_, alias), ApiError::kLoop);
  EXPECT_EQ(Address(bob_, lodger, OldMailbox::kRemove), ApiError::kLoop);
  // A post office cannot become an alias, and the line below shows that it cannot be marked
  // uncounted either.
  EXPECT_EQ(Address(north_, ann_), ApiError::kBadAddress);
  EXPECT_EQ(Run(SetEntryUncounted, north_, true), ApiError::kFailed);
  // Still Ann and Bob: Annie is an alias and Lodger is located elsewhere, so neither counts, and
  // no refusal has changed the number.
  EXPECT_EQ(ActiveUsers(), 2U);
}

TEST_F(EntryRoutingTest, CircleOfAliasesInADamagedFileEndsEveryWalk) {
  ASSERT_OK(Address(bob_, ann_));
  // Bob already leads to Ann, so ChangeEntryAddress would refuse the way back. SetAddressLink
  // writes the link without that test and closes the circle.
  ASSERT_OK(Run([&](DirectoryChange& change) {
    DirectoryRecord ann = Entry(ann_);
    return SetAddressLink(change, ann, bob_);
  }));
  // A walk along the links has no natural end here. Moving, addressing and deleting must each
  // notice the circle and give up.
  EXPECT_EQ(Move(ann_, north_), ApiError::kLoop);
  EXPECT_EQ(Address(Add({.name = "Cat"}), ann_), ApiError::kLoop);
  EXPECT_EQ(Run(DeleteDirectoryEntry, ann_, LocatedEntries::kDelete), ApiError::kLoop);
  check_directory_ = false;
}

TEST_F(EntryRoutingTest, AnySeriesOfChangesKeepsTheInvariants) {
  std::mt19937 random(5);  // NOLINT(cert-msc51-cpp): a failure must repeat.
  std::vector<RecordId> entries = {north_, ann_, bob_};
  int succeeded = 0;
  const auto change_something = [&](const std::string& new_name) {
    const RecordId entry = entries[random() % entries.size()];
    // In one case of three this is 0, which means home for a move and no alias for an address.
    const RecordId other = random() % 3 == 0 ? 0 : entries[random() % entries.size()];
    const bool flag = random() % 2 == 0;
    const OldMailbox old = flag ? OldMailbox::kRemove : OldMailbox::kKeep;
    // Out of ten numbers, three change an address and two move an entry. Setting the flag,
    // renaming, deleting, adding a post office and adding a user get one each.
    switch (random() % 10) {
      case 0:
      case 1:
      case 2:
        return Address(entry, other, old);
      case 3:
      case 4:
        // An alias moves only with its original.
        return Entry(entry).is_alias() ? ApiError::kFailed : Move(entry, other, old);
      case 5:
        return Run(SetEntryUncounted, entry, flag);
      case 6:
        return Run(RenameEntry, entry, new_name);
      case 7:
        return Run(DeleteDirectoryEntry, entry,
                   flag ? LocatedEntries::kKeep : LocatedEntries::kDelete);
      case 8:
        entries.push_back(AddPostOffice(new_name, other));
        return ApiError::kOk;
      default:
        entries.push_back(Add({.name = new_name, .uncounted = flag, .location = other}));
        return ApiError::kOk;
    }
  };
  for (int step = 0; step < 200; ++step) {
    const std::string name = "Entry " + std::to_string(step);
    if (IsOk(change_something(name))) ++succeeded;
    // One deletion can take other entries along, so all ids are looked up again. A dead id left in
    // the list would make Entry fail in a later step.
    std::erase_if(entries, [&](RecordId entry) { return !Exists(entry); });
    // The next step takes a remainder by the size of the list, which must not be 0.
    if (entries.empty()) entries.push_back(Add({.name = name + " more"}));
    // Checked at steps 0, 10 and so on up to 190, and once more in TearDown; the step in the
    // message narrows a failure down to ten changes.
    if (step % 10 == 0) {
      ASSERT_THAT(CheckDirectory(office_.path()), testing::IsEmpty()) << step;
    }
  }
  // Refusals are normal in the series, but more than half of the 200 steps must succeed, or the
  // checker would have had little to judge.
  EXPECT_GT(succeeded, 100);
}

}  // namespace
}  // namespace ko::test
