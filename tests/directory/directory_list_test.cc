#include "support/directory_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

// In the post office's code page, 437. Accented letters sort after the plain ones.
const std::string kEmile = "\x90tienne, \x90mile";
const std::string kUpdatesBoard = "##Directory Updates";

class DirectoryListTest : public DirectoryTest {
 protected:
  DirectoryListTest() {
    Add("Zed", 'L');
    Add("van Doe, Jane", 'L');
    Add("Far West", 'P');
    Add(kEmile, 'l', "Far West");
    Add("Doering, Max", 'r', "\"Far West\" desk 4");
    Add("Doe, John", 'R');
    Make("#News", KO_CREATE_BOARD);
    Make("#Staff", KO_CREATE_LIST);
  }

  ApiSession visitor_{office_.path()};
};

TEST_F(DirectoryListTest, EveryFilterWalksBothWaysAndCountsWhatItWalks) {
  ASSERT_EQ(At("Far West").Set(KO_ATTR_ADDRESS_TEXT, "555 0100"), KO_OK);
  KoRefresh(visitor_);
  const ApiHandle far_west = visitor_.OpenAt(KO_TYPE_DIRECTORY, "Far West");
  const NameList users = {"Doe, John", "Doering, Max", "van Doe, Jane", "Zed", kEmile};
  const NameList everything = {"Central", "Doe, John",     "Doering, Max", "Far West", "#News",
                               "#Staff",  "van Doe, Jane", "Zed",          kEmile};
  const struct {
    std::vector<uint32_t> words;
    NameList names;
  } cases[] = {
      {{KO_FILTER_ALL}, everything},
      {{KO_FILTER_NARROW_ORDER}, everything},
      {{KO_KIND_USER}, users},
      {{KO_KIND_POST_OFFICE}, {"Central", "Far West"}},
      {{KO_KIND_BOARD}, {"#News"}},
      {{KO_KIND_LIST, KO_KIND_BOARD}, {"#News", "#Staff"}},
      {{KO_FILTER_EXCEPT, KO_KIND_USER, KO_KIND_BOARD}, {"Central", "Far West", "#Staff"}},
      {{KO_FILTER_EXCEPT, KO_KIND_POST_OFFICE},
       {"Doe, John", "Doering, Max", "#News", "#Staff", "van Doe, Jane", "Zed", kEmile}},
      {{KO_FILTER_NO_LOCATION, KO_KIND_POST_OFFICE, KO_KIND_BOARD}, {"Central", "Far West"}},
      {{KO_FILTER_NO_LOCATION, KO_KIND_USER}, {}},
      {{KO_FILTER_AT_PARENT}, {"Doering, Max", kEmile}},
      {{KO_FILTER_AT_PARENT, KO_KIND_BOARD}, {}},
      {{KO_FILTER_UNROUTED}, {"Far West"}},
  };
  for (const auto& [words, names] : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    const ApiHandle list = OpenFilteredDirectory(visitor_, words, far_west);
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(list.Names(), names);
    EXPECT_EQ(NamesBackwards(list), names);
    EXPECT_EQ(KoCount(list), names.size());
  }
  EXPECT_EQ(far_west.Names().size(), users.size() + 2);
  EXPECT_EQ(KoCount(far_west), users.size() + 2);
}

TEST_F(DirectoryListTest, AFilterThatMakesNoSenseIsRefused) {
  for (const std::vector<uint32_t>& words : std::vector<std::vector<uint32_t>>{
           {7}, {KO_FILTER_AT_PARENT}, {KO_KIND_USER, KO_FILTER_EXCEPT}}) {
    EXPECT_EQ(OpenFilteredDirectory(visitor_, words).get(), nullptr);
    EXPECT_EQ(KoGetLastError(visitor_), KO_ERR_MISSING_ARGUMENT);
  }
}

TEST_F(DirectoryListTest, TheBoardOfTheUpdatesIsForAdministratorsOnly) {
  const uint32_t board = all_.GoTo(kUpdatesBoard);
  EXPECT_THAT(OpenFilteredDirectory(administrator_, {KO_KIND_BOARD}).Names(),
              ElementsAre(kUpdatesBoard, "#News"));

  KoRefresh(visitor_);
  const ApiHandle boards = OpenFilteredDirectory(visitor_, {KO_KIND_BOARD});
  EXPECT_EQ(boards.Find(kUpdatesBoard), 0U);
  EXPECT_EQ(KoMatch(boards, KO_ATTR_CURRENT_ITEM, &board, 0), 0U);
  EXPECT_EQ(KoPrev(boards), 0U);
  EXPECT_EQ(boards.Text(KO_ATTR_NAME), "#News");
  EXPECT_EQ(KoMatch(boards, KO_ATTR_NAME, "", KO_MATCH_NEAREST), boards.Find("#News"));
}

TEST_F(DirectoryListTest, NamesMatchAlikeInBothWidths) {
  const struct {
    std::string narrow;
    std::u16string wide;
    uint32_t flags;
    std::string found;  // empty for a miss
  } cases[] = {
      {"Doe, John", u"Doe, John", KO_MATCH_EXACT, "Doe, John"},
      {"  doe ,JOHN ", u"  doe ,JOHN ", KO_MATCH_EXACT, "Doe, John"},
      {"Jane van Doe", u"Jane van Doe", KO_MATCH_EXACT, "van Doe, Jane"},
      {"\x82mile \x82tienne", u"émile étienne", KO_MATCH_EXACT, kEmile},
      {"Far West", u"Far West", KO_MATCH_EXACT, "Far West"},
      {"#News", u"#News", KO_MATCH_EXACT, "#News"},
      {"Staff", u"Staff", KO_MATCH_EXACT, "#Staff"},
      {"Doe", u"Doe", KO_MATCH_EXACT, ""},
      {"John Doe", u"John Doe", KO_MATCH_EXACT | KO_MATCH_AS_GIVEN, ""},
      {"Doer", u"Doer", KO_MATCH_PREFIX, "Doering, Max"},
      {"Doe, J", u"Doe, J", KO_MATCH_PREFIX, "Doe, John"},
      {"\x82t", u"ét", KO_MATCH_PREFIX, kEmile},
      {"#St", u"#St", KO_MATCH_PREFIX, "#Staff"},
      {"Doe, K", u"Doe, K", KO_MATCH_PREFIX, ""},
      {"G", u"G", KO_MATCH_NEAREST, "#News"},
      {"#O", u"#O", KO_MATCH_NEAREST, "#Staff"},
      {"\x9A", u"Ü", KO_MATCH_NEAREST, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.narrow);
    for (const bool wide : {false, true}) {
      all_.GoTo("Central");
      const uint32_t found =
          wide ? KoMatch(all_, KO_ATTR_UNICODE_NAME, each.wide.c_str(), each.flags)
               : KoMatch(all_, KO_ATTR_NAME, each.narrow.c_str(), each.flags);
      EXPECT_EQ(found, each.found.empty() ? 0 : KoCurrent(all_)) << "wide: " << wide;
      EXPECT_EQ(all_.Text(KO_ATTR_NAME), each.found.empty() ? "Central" : each.found);
    }
  }
}

TEST_F(DirectoryListTest, AUtf16NameDecidesThePlaceInTheWalk) {
  const uint32_t zed = all_.GoTo("Zed");
  EXPECT_EQ(all_.TryGet(KO_ATTR_UNICODE_NAME), KO_ERR_FAILED);
  ASSERT_EQ(all_.Set(KO_ATTR_UNICODE_NAME, u"Bårg,  Łukasz"), KO_OK);
  EXPECT_EQ(all_.Utf16(KO_ATTR_UNICODE_NAME), u"Bårg, Łukasz");
  EXPECT_EQ(all_.Utf16(KO_ATTR_UNICODE_DISPLAY_NAME), u"Łukasz Bårg");

  const ApiHandle people = administrator_.Open(KO_TYPE_DIRECTORY);
  EXPECT_EQ(KoFirst(people), zed);
  EXPECT_EQ(OpenFilteredDirectory(administrator_, {KO_FILTER_NARROW_ORDER, KO_KIND_USER}).Ids()[3],
            zed);
  EXPECT_EQ(KoMatch(people, KO_ATTR_UNICODE_NAME, u"Łukasz Bårg", KO_MATCH_EXACT), zed);
  EXPECT_EQ(KoMatch(people, KO_ATTR_UNICODE_NAME, u"BÅ", KO_MATCH_PREFIX), zed);
  // The walk goes on from a match of either width.
  EXPECT_EQ(people.Find("Zed"), zed);
  EXPECT_EQ(KoNext(people), all_.Find("Central"));
}

TEST_F(DirectoryListTest, EachKindOfEntryDescribesItsRoute) {
  const uint32_t far_west = all_.GoTo("Far West");
  const uint32_t max = all_.GoTo("Doering, Max");
  const uint32_t boss = Add("Boss", 'A', "Max Doering");
  Add("Chief", 'A', "Boss");
  const struct {
    std::string name;
    char letter;
    uint32_t status;
    NameList texts;               // address, full address, routing text, display text
    std::vector<uint32_t> route;  // post office, next hop, alias target
  } cases[] = {
      {"Zed", 'L', 0, {"Central", "Central", "Zed at Central", "Zed"}, {0, 0, 0}},
      {"Doe, John",
       'R',
       0x21,
       {"Central", "Central", "Doe, John at Central", "Doe, John"},
       {0, 0, 0}},
      {"Far West", 'P', 0x3, {"", "", "Far West at Central", "Far West"}, {0, 0, 0}},
      {"Doering, Max",
       'r',
       0x602D,
       {"desk 4", "\"Far West\" desk 4", "Doering, Max at Far West", "Doering, Max at Far West"},
       {far_west, far_west, 0}},
      {"Chief",
       'a',
       0x6049,
       {"Boss", "Boss", "Chief at Far West (Doering, Max)", "Chief (Doering, Max) at Far West"},
       {far_west, boss, max}},
      {"#News", 'B', 0, {"Central", "Central", "#News at Central", "#News"}, {0, 0, 0}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const ApiHandle& entry = At(each.name);
    EXPECT_EQ(entry.Number(KO_ATTR_KIND_LETTER), static_cast<uint32_t>(each.letter));
    EXPECT_EQ(entry.Number(KO_ATTR_ENTRY_STATUS), each.status);
    EXPECT_EQ(each.texts,
              (NameList{entry.Text(KO_ATTR_ADDRESS), entry.Text(KO_ATTR_FULL_ADDRESS),
                        entry.Text(KO_ATTR_ROUTING_TEXT), entry.Text(KO_ATTR_DISPLAY_TEXT)}));
    EXPECT_THAT(each.route,
                ElementsAre(entry.Number(KO_ATTR_OWNING_POST_OFFICE),
                            entry.Number(KO_ATTR_NEXT_HOP), entry.Number(KO_ATTR_ALIAS_TARGET)));
    EXPECT_EQ(entry.Number(KO_ATTR_NAME_SIZE), each.name.size() + 1);
    EXPECT_EQ(entry.Number(KO_ATTR_ROUTING_TEXT_LENGTH), each.texts[2].size());
  }
  uint16_t tests = KO_ENTRY_HAS_ADDRESS_LINK;
  ASSERT_EQ(KoGetAttribute(At("Boss"), KO_ATTR_SELECTED_ENTRY_STATUS, &tests), KO_OK);
  EXPECT_EQ(tests, KO_ENTRY_HAS_ADDRESS_LINK | KO_ENTRY_IS_NOT_LOCAL_USER);
  EXPECT_EQ(At("Far West").Number(KO_ATTR_ADDRESS_SIZE), 0U);
}

}  // namespace
}  // namespace ko::test
