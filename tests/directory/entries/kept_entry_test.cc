#include "directory/directory_list.h"
#include "directory/entries/entry_fixture.h"
#include "store/records/record_flags.h"
#include "store/records/store_change.h"

namespace ko::test {
namespace {

// A directory list answers each attribute of the entry that it stands on from what it read of the
// entry last, and must read it again as soon as the cache could say something else.
class KeptEntryTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    list_ = RequireStep(DirectoryList::Open(*session_));
    ASSERT_EQ(RequireStep(list_->GoTo(ann_)), ann_);
  }

  char KindLetter() const {
    return static_cast<char>(RequireStep(list_->GetNumber(KO_ATTR_KIND_LETTER)));
  }

  Status SetUncounted(PostOfficeHandle& store, FlagChange change) const {
    return ChangeRecordFlags(store, {kDirectoryFile, ann_}, kUncountedUserFlag, change);
  }

  RecordId ann_ = Add({.name = "Ann"});
  std::unique_ptr<DirectoryList> list_;
};

// The flag is set and taken back again, so that the entry is still counted as it was.
TEST_F(KeptEntryTest, AChangeUnderTheSameLockShowsAtOnce) {
  const auto opened = RequireStep(StoreFileReference::Open(store(), kDirectoryFile));
  StoreChange change = RequireStep(StoreChange::Begin(store(), kDirectoryFile));
  EXPECT_EQ(KindLetter(), 'L');
  ASSERT_EQ(SetUncounted(store(), FlagChange::kSet), Status::kOk);
  EXPECT_EQ(KindLetter(), 'R');
  ASSERT_EQ(SetUncounted(store(), FlagChange::kClear), Status::kOk);
  EXPECT_EQ(KindLetter(), 'L');
  ASSERT_EQ(change.Commit(), Status::kOk);
}

TEST_F(KeptEntryTest, AnotherSessionsChangeShowsAfterARefresh) {
  const std::unique_ptr<Session> other = Open();
  PostOfficeHandle& elsewhere = other->GetPostOfficeHandle();
  const auto opened = RequireStep(StoreFileReference::Open(elsewhere, kDirectoryFile));
  const auto change_elsewhere = [&](FlagChange change) {
    StoreChange bracket = RequireStep(StoreChange::Begin(elsewhere, kDirectoryFile));
    RequireStep(SetUncounted(elsewhere, change));
    RequireStep(bracket.Commit());
  };

  EXPECT_EQ(KindLetter(), 'L');
  change_elsewhere(FlagChange::kSet);
  ASSERT_TRUE(RequireStep(list_->Refresh()));
  EXPECT_EQ(KindLetter(), 'R');
  change_elsewhere(FlagChange::kClear);
  ASSERT_TRUE(RequireStep(list_->Refresh()));
  EXPECT_EQ(KindLetter(), 'L');
}

}  // namespace
}  // namespace ko::test
