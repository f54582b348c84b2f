/*
 * Defines and deletes indexes while a second handle works on the same store, and checks that both
 * keep the indexes in step with the records. A new definition is held against limits, stored,
 * listed and built from the entries that are there. The tests then change entries through either
 * handle and let the store checker look for faults, or make a step fail and expect nothing to be
 * left of it. The last class speeds up the clock until a build lets go of the lock halfway, which
 * gives the other handle its chance to interfere.
 */
#include "store/indexes/index_maintenance.h"

#include <functional>

#include "store/indexes/definition_record.h"
#include "store/indexes/index_fixture.h"
#include "store/indexes/index_list.h"
#include "store/indexes/key_definition_set.h"
#include "store/pages/header_page.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class IndexMaintenanceTest : public IndexTest {
 protected:
  Result<RecordId> TryToDefine(const IndexDescription& description) {
    return CreateKeyDefinition(post_office_, {kDirectoryFile, 0}, description);
  }
  RecordId AddElsewhere(uint32_t number, StoreFileId file = kDirectoryFile) {
    return AddRecord(other_, file, RecordType::kDirectoryEntry, {{kNumberTag, number}}).id;
  }
  // What a definition that failed or was deleted has to leave: no lock held by the first handle, a
  // list with just the two indexes that the file starts with, and no faults.
  void ExpectOnlyTheFirstIndexes() {
    EXPECT_FALSE(IsStoreFileLocked(post_office_, kDirectoryFile));
    EXPECT_THAT(ListedIndexes(file()),
                IsOkAndHolds(ElementsAre(kRecordIdIndex, kDefinitionsIndex)));
    EXPECT_THAT(Faults(), IsEmpty());
  }

  PostOfficeHandle& other_ = store_.OpenHandle();
};

// Each case spoils one thing in a description that is sound otherwise, so the refusal can come
// from nothing else.
TEST_F(IndexMaintenanceTest, DescriptionsThatBreakALimitAreRefused) {
  using Description = IndexDescription;
  const Part text = Part::Text(FieldTag::kName, 128);
  const std::function<void(Description&)> cases[] = {
      [](Description& d) { d.flags = 0; },
      [](Description& d) { d.name.clear(); },
      [](Description& d) { d.record_types.clear(); },
      [](Description& d) { d.record_types.resize(36, RecordType::kLink); },
      [](Description& d) { d.parts.clear(); },
      [](Description& d) { d.parts.resize(10, Part::Number(kNumberTag)); },
      [](Description& d) { d.parts[0].kind = AttributeKind::kBits; },
      [](Description& d) { d.parts[0].length = 2; },
      [](Description& d) { d.parts = {Part::Text(FieldTag::kName, 1)}; },
      [](Description& d) { d.parts = {Part::Text(FieldTag::kName, 129)}; },
      [&](Description& d) {
        d.parts = {text, Part::Text(FieldTag::kComments, 32)};
      },
      [](Description& d) { d.filter.AddOperator(CriteriaToken::kAnd); },
  };
  for (const auto& spoil : cases) {
    Description description = IndexOn({Part::Number(kNumberTag)});
    spoil(description);
    EXPECT_THAT(TryToDefine(description), FailsWith(Status::kBadDefinition)) << &spoil - cases;
  }
  ExpectOnlyTheFirstIndexes();
  // Text parts of 128 and 31 bytes still pass, where 128 and 32 were refused.
  EXPECT_OK(TryToDefine(IndexOn({text, Part::Text(FieldTag::kComments, 31)})));
}

TEST_F(IndexMaintenanceTest, MalformedStoredDefinitionsDoNotLoad) {
  const FieldList sound = DefinitionFields(IndexOn({Part::Number(kNumberTag)}));
  FieldList wrong_length = sound;
  wrong_length.back().data = 0U;
  // A leaf could not hold two slots of this key, and a split needs two.
  const FieldList too_long = DefinitionFields(
      IndexOn({Part::Text(FieldTag::kName, 128), Part::Text(FieldTag::kComments, 116)}));
  const struct {
    FieldList fields;
    uint32_t slots;
    Status status;
  } cases[] = {
      {sound, 7, Status::kFieldAbsent},
      {sound, 41, Status::kConversionFailed},
      {FieldList(sound.begin(), sound.end() - 1), 0, Status::kFieldAbsent},
      {wrong_length, 0, Status::kFieldAbsent},
      {too_long, 0, Status::kFieldAbsent},
  };
  for (const auto& test : cases) {
    // Dropped at the end of each round, so that no case finds the definition of the one before.
    const StoreChange abandoned = BeginChange();
    AddRecord(post_office_, kDirectoryFile, RecordType::kKeyDefinition, test.fields,
              {.slots = test.slots, .user_flags = kIndexDefinitionFlag});
    EXPECT_THAT(ReadKeyDefinitions(file()), FailsWith(test.status));
  }
}

// Keys longer than ours leave two slots to a node. Whoever meets such a definition keeps it up.
TEST_F(IndexMaintenanceTest, AnotherClientsLongestKeysOpenAndAreKeptUp) {
  const IndexDescription description =
      IndexOn({Part::Text(FieldTag::kName, 128), Part::Text(FieldTag::kComments, 111),
               Part::Number(kNumberTag)});
  EXPECT_THAT(TryToDefine(description), FailsWith(Status::kBadDefinition));
  const RecordReference index = DefineAsAnotherClient(other_, description);

  // Both names are cut in the key, so the records decide their order.
  const std::string stem(200, 'n');
  const RecordId first =
      AddEntry({{FieldTag::kName, stem + "b"}, {FieldTag::kComments, "c"}, {kNumberTag, 1U}}).id;
  PostOfficeHandle& late = store_.OpenHandle();
  const RecordId second =
      AddRecord(late, kDirectoryFile, RecordType::kDirectoryEntry,
                {{FieldTag::kName, stem + "a"}, {FieldTag::kComments, "c"}, {kNumberTag, 1U}})
          .id;
  // All three must agree: a handle that was open before the definition, one opened after it, and
  // the one that stored it. The second entry comes first because its full name ends in a and not
  // b, beyond the 128 bytes that the key holds.
  for (PostOfficeHandle* const handle : {&post_office_, &late, &other_}) {
    ASSERT_OK(RefreshStoreFile(*handle, kDirectoryFile));
    EXPECT_THAT(WalkIndex(*handle, index), ElementsAre(second, first));
  }
  EXPECT_THAT(Faults(), IsEmpty());
}

TEST_F(IndexMaintenanceTest, SystemIndexIsNeitherBuiltNorDeleted) {
  AddNumbered(1, 1);
  const RecordReference index = DefineByNumber(kIndexDefinitionFlag | kSystemIndexFlag);
  // The entry from before the definition would show here if the index had been built.
  EXPECT_THAT(Walk(index), IsEmpty());
  EXPECT_EQ(Open(index).flags(), 0x300U);
  EXPECT_EQ(DeleteKeyDefinition(post_office_, index), Status::kSystemIndex);
  EXPECT_EQ(DeleteKeyDefinition(post_office_, {kDirectoryFile, 9999}), Status::kNoSuchRecord);
  const RecordId entry = AddNumbered(2, 1).front();
  EXPECT_EQ(DeleteKeyDefinition(post_office_, {kDirectoryFile, entry}), Status::kNoSuchDefinition);
  // The refusal has to come before anything is deleted, as this id names an ordinary entry.
  EXPECT_FALSE(Open({kDirectoryFile, entry}).is_deleted());
}

TEST_F(IndexMaintenanceTest, DeletedIndexEndsItsHandlesAndItsUpkeepEverywhere) {
  const RecordReference index = DefineByNumber();
  AddElsewhere(1);
  IndexHandle here = OpenCursor(index);
  ASSERT_OK_AND_ASSIGN(IndexHandle there, OpenIndex(other_, index));
  ASSERT_OK(DeleteKeyDefinition(post_office_, index));
  EXPECT_THAT(here.FirstKey(), FailsWith(Status::kBadIndexRequest));
  AddNumbered(2, 1);
  AddElsewhere(3);
  EXPECT_THAT(there.FirstKey(), FailsWith(Status::kBadIndexRequest));
  ExpectOnlyTheFirstIndexes();
}

TEST_F(IndexMaintenanceTest, MoreIndexesThanTheIndexListHadRoomFor) {
  for (int i = 0; i < 24; ++i) DefineByNumber();
  AddElsewhere(1);
  EXPECT_THAT(Faults(), IsEmpty());
}

TEST_F(IndexMaintenanceTest, NewIndexIsKeptUpByOthersHoweverTheyLearnOfIt) {
  // In turn: nothing, so that the next change has to notice the index by itself, then a refresh,
  // then closing and opening the file.
  const std::function<void()> ways[] = {
      [] {},
      [&] { ASSERT_OK(RefreshStoreFile(other_, kDirectoryFile)); },
      [&] {
        ASSERT_OK(CloseStoreFile(other_, kDirectoryFile));
        ASSERT_OK(OpenStoreFile(other_, kDirectoryFile));
      },
  };
  for (const auto& way : ways) {
    DefineByNumber();
    way();
    AddElsewhere(1);
    EXPECT_THAT(Faults(), IsEmpty());
  }
}

TEST_F(IndexMaintenanceTest, AbandonedDefinitionIsNotMistakenForALaterOne) {
  {
    const StoreChange abandoned = BeginChange();
    Define(IndexOn({Part::Text(FieldTag::kName, 8)}));
  }
  // It gets the same id, and leaves the same schema counter.
  const RecordReference index = DefineIndex(other_, IndexOn({Part::Number(kNumberTag)}));
  // If the first handle still held the dropped definition, it would key these entries by name and
  // not by number.
  const RecordIds ids = AddNumbered(1, 2);
  EXPECT_EQ(Walk(index), ids);
}

TEST_F(IndexMaintenanceTest, MailboxSharesTheTemplatesDefinitionsUntilItChangesThem) {
  ASSERT_OK(OpenStoreFile(post_office_, kMailboxTemplateFile));
  const IndexDescription description = IndexOn({Part::Number(kNumberTag)});
  const RecordReference in_template = DefineIndex(post_office_, description, kMailboxTemplateFile);
  ASSERT_OK(CloseStoreFile(post_office_, kMailboxTemplateFile));
  const StoreFileId mailbox = CreateMailbox(post_office_, 7);
  ASSERT_OK(OpenStoreFile(other_, kMailboxTemplateFile));
  ASSERT_OK(OpenMailboxFile(other_, mailbox));
  const RecordReference shared = {mailbox, in_template.id};
  // The addresses are compared, so an equal copy would not do: as long as the mailbox has the
  // template's definitions, both use one object in memory.
  EXPECT_EQ(&TreeOf(other_, shared).definition(), &TreeOf(other_, in_template).definition());

  ASSERT_OK(OpenMailboxFile(post_office_, mailbox));
  // From here on the mailbox differs from the template. The second handle has to stop sharing and
  // keep up both indexes when it adds its entry.
  const RecordReference own = DefineIndex(post_office_, IndexOn(description.parts), mailbox);
  const RecordId id = AddElsewhere(1, mailbox);
  EXPECT_THAT(WalkIndex(other_, shared), ElementsAre(id));
  EXPECT_THAT(WalkIndex(other_, own), ElementsAre(id));
  EXPECT_THAT(GetRecordFlags(other_, {mailbox, kIndexListRecord}), IsOkAndHolds(0x100U));
}

TEST_F(IndexMaintenanceTest, FileThatTracksChangesRefusesThem) {
  const RecordReference index = DefineByNumber();
  Change(kHeaderRecord,
         [](RecordCursor& header) { return header.SetUserFlags(kHeaderTracksChanges); });
  EXPECT_THAT(TryToDefine(IndexOn({Part::Number(kNumberTag)})),
              FailsWith(Status::kDefinitionsFrozen));
  EXPECT_EQ(DeleteKeyDefinition(post_office_, index), Status::kDefinitionsFrozen);
}

TEST_F(IndexMaintenanceTest, FailedBuildLeavesNothingBehind) {
  AddNumbered(1, 3);
  // A second entry with the number 3, which an index without duplicates cannot take.
  AddNumbered(3, 1);
  EXPECT_THAT(TryToDefine(IndexOn({Part::Number(kNumberTag)}, kIndexDefinitionFlag)),
              FailsWith(Status::kDuplicateKey));
  ExpectOnlyTheFirstIndexes();
}

// Time flies here, so that a build pauses at every chance.
class SlowBuildTest : public IndexMaintenanceTest {
 protected:
  // Runs a build on a clock that jumps with each reading, which makes the build sleep on its way.
  // The callback stands for what others do in the first of these pauses; later ones are just
  // counted. Both settings are taken back before the return, as the sleep handler refers to an
  // argument of this call.
  Result<RecordId> BuildWithPause(uint32_t flags, const std::function<void()>& in_first_pause) {
    clock_.OnSleep([&] {
      if (pauses_++ == 0) in_first_pause();
    });
    clock_.set_step_per_reading(3000);
    const Result<RecordId> index = TryToDefine(IndexOn({Part::Number(kNumberTag)}, flags));
    clock_.set_step_per_reading(0);
    clock_.OnSleep(nullptr);
    return index;
  }

  RecordIds ids_ = AddNumbered(1000, 250);
  int pauses_ = 0;
};

TEST_F(SlowBuildTest, OthersChangeRecordsOnBothSidesOfAPausedBuild) {
  ASSERT_OK_AND_ASSIGN(
      const RecordId index, BuildWithPause(kWithDuplicates, [&] {
        StoreChange change = RequireStep(StoreChange::Begin(other_, kDirectoryFile));
        // Entry 10 lies in the part that the build has passed and entry 200 in the part ahead. On
        // each side one key moves and one entry goes.
        for (const size_t i : {10U, 200U}) {
          EXPECT_OK(SetRecordValue(other_, {kDirectoryFile, ids_[i]}, kNumberTag, 5));
          EXPECT_OK(DeleteRecord(other_, {kDirectoryFile, ids_[i + 1]}));
        }
        AddElsewhere(7);
        EXPECT_OK(change.Commit());
      }));
  EXPECT_EQ(pauses_, 2);
  // That is 250 entries less two deleted, plus one added. The two moved entries now share the
  // number 5, which needs the duplicates flag.
  EXPECT_THAT(Walk({kDirectoryFile, index}), SizeIs(249));
  // The finished definition has the flags that were asked for and no others.
  EXPECT_EQ(Open({kDirectoryFile, index}).flags(), kWithDuplicates);
  EXPECT_THAT(Faults(), IsEmpty());
}

// Another process holds the lock from the first pause on, for longer than anyone waits.
TEST_F(SlowBuildTest, BuildThatCannotLockAgainLeavesNoIndexOnceTheLockIsBack) {
  // Declared outside the callback, so that the lock stays held after the callback returns.
  std::optional<StoreChange> held;
  EXPECT_THAT(BuildWithPause(
                  kIndexDefinitionFlag,
                  [&] { held.emplace(RequireStep(StoreChange::Begin(other_, kDirectoryFile))); }),
              FailsWith(Status::kLockTimeout));
  ASSERT_OK(held->Commit());
  // The failed build could not clean up without the lock. A change with nothing in it is enough to
  // make the handle catch up on that.
  ASSERT_OK(BeginChange().Commit());
  ExpectOnlyTheFirstIndexes();
  ASSERT_OK_AND_ASSIGN(const RecordId index, TryToDefine(IndexOn({Part::Number(kNumberTag)})));
  EXPECT_THAT(Walk({kDirectoryFile, index}), SizeIs(250));
}

TEST_F(SlowBuildTest, BuildThatFailsAfterAPauseDeletesItsDefinition) {
  // 1240 is the number of an existing entry. The lock was given up in the pause, so the definition
  // cannot vanish with one dropped change and has to be deleted.
  EXPECT_THAT(BuildWithPause(kIndexDefinitionFlag, [&] { AddElsewhere(1240); }),
              FailsWith(Status::kDuplicateKey));
  ExpectOnlyTheFirstIndexes();
}

}  // namespace
}  // namespace ko::test
