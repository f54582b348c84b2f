/*
 * Exercises the link lists of the API: delegates a user admits, the view from the delegate's side,
 * administrative rights and exchange settings. A link is made by putting a directory handle on an
 * entry and adding that entry to a list, after which the list stands on the new link and its
 * attributes can be set. The links are stored, so they outlast the handle that made them and are
 * checked through other sessions, usually after a refresh or a new login.
 */
#include <string>

#include "support/api_fixture.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;

class LinkListsTest : public MailTest {
 protected:
  // The refresh lets the session find entries that were added after it opened. A failed lookup is
  // not checked here, so it would show up as the result of KoAdd.
  static KoError AddNamed(const ApiSession& session, const ApiHandle& list,
                          const std::string& name) {
    const ApiHandle directory = session.Open(KO_TYPE_DIRECTORY);
    KoRefresh(directory);
    directory.GoTo(name);
    return KoAdd(list, directory, 0, nullptr);
  }
  // Opens a list that stands on a new link to that entry.
  static ApiHandle WithLinkTo(const ApiSession& session, uint32_t type, const std::string& name) {
    ApiHandle list = session.Open(type);
    RequireOk(AddNamed(session, list, name));
    return list;
  }
  // Gives the user rights, and answers a session that has them.
  ApiSession Grant(const std::string& name, uint32_t rights) const {
    RequireOk(WithLinkTo(administrator_, KO_TYPE_RIGHTS_LINKS, name).Set(KO_ATTR_RIGHTS, rights));
    return office_.LogIn(name);
  }
  // The options hold pointers to the token and the owner's name, so both must live until the
  // constructor has returned.
  ApiSession AsDelegate(const ApiSession& delegate, const std::string& owner) const {
    const uint32_t token = delegate.Number(KO_ATTR_SESSION_TOKEN);
    return ApiSession(office_.path(),
                      {{KO_OPT_PARENT_SESSION, &token}, {KO_OPT_MAILBOX_OWNER, owner.c_str()}});
  }

  // Members are initialised in this order, so the post office exists before the administrator's
  // session opens.
  uint32_t north_ = office_.AddEntry("North", 'P');
  ApiSession administrator_ = office_.Administrator();
};

TEST_F(LinkListsTest, UserAdmitsDelegatesWhoSeeTheLinkFromTheOtherSide) {
  const ApiHandle admitted = WithLinkTo(ann_, KO_TYPE_USER_LINKS, kCat);
  ASSERT_EQ(AddNamed(ann_, admitted, kBob), KO_OK);
  EXPECT_EQ(admitted.Number(KO_ATTR_CURRENT_ITEM), bob_.Number(KO_ATTR_USER_ID));
  EXPECT_EQ(admitted.Text(KO_ATTR_DISPLAY_NAME), "Bob Jones");
  // The size is one more than the length of the name, which leaves room for the terminating zero.
  EXPECT_EQ(admitted.Number(KO_ATTR_NAME_SIZE), kBob.size() + 1);
  EXPECT_EQ(admitted.Number(KO_ATTR_DELEGATE_PERMISSION), KO_DELEGATE_ADMITTED);
  ASSERT_EQ(admitted.Set(KO_ATTR_DELEGATE_PERMISSION, 0x501), KO_OK);
  // This clears the lowest bit and keeps the others: 0x501 becomes 0x500, as Bob reads it below.
  ASSERT_EQ(admitted.Set(KO_ATTR_DELEGATE_ADMITTED, 0), KO_OK);
  EXPECT_EQ(admitted.Set(KO_ATTR_NAME, "Other"), KO_ERR_NOT_PERMITTED);
  EXPECT_THAT(admitted.Names(), ElementsAre(kBob, kCat));

  KoRefresh(bob_);
  // The lookup disregards case and doubled spaces, while the name read back is the stored one.
  const ApiHandle admitting = bob_.OpenAt(KO_TYPE_USER_BACK_LINKS, "ann  smith");
  EXPECT_EQ(admitting.Text(KO_ATTR_NAME), kAnn);
  EXPECT_EQ(admitting.Number(KO_ATTR_DELEGATE_PERMISSION), 0x500U);
  EXPECT_EQ(admitting.Number(KO_ATTR_DELEGATE_ADMITTED), 0U);
  EXPECT_EQ(admitting.Text(KO_ATTR_POST_OFFICE_PATH), bob_.Text(KO_ATTR_POST_OFFICE_PATH));
  // The delegate's side is a view that cannot be written, and the two refusals differ: a set
  // fails, a delete is not permitted.
  EXPECT_EQ(admitting.Set(KO_ATTR_DELEGATE_ADMITTED, 1), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(admitting), KO_ERR_NOT_PERMITTED);

  // A comma ends the surname, so the part before it must match in full: "Jon," misses Jones, while
  // "Jones , B" matches in spite of the extra space.
  EXPECT_EQ(KoMatch(admitted, KO_ATTR_NAME, "Jon,", KO_MATCH_PREFIX), 0U);
  ASSERT_NE(KoMatch(admitted, KO_ATTR_NAME, "Jones , B", KO_MATCH_PREFIX), 0U);
  ASSERT_EQ(KoDestroy(admitted), KO_OK);
  // After a deletion the list does not slide on to the next link, so a repeated delete fails and
  // Cat's link survives.
  EXPECT_EQ(KoDestroy(admitted), KO_ERR_FAILED);
  EXPECT_THAT(admitted.Names(), ElementsAre(kCat));
}

TEST_F(LinkListsTest, AListOfThoseWhoAdmitAUserDoesNotOutliveHisLogin) {
  WithLinkTo(ann_, KO_TYPE_USER_LINKS, kBob);
  const ApiSession session = office_.LogIn(kBob);
  const ApiHandle admitting = session.Open(KO_TYPE_USER_BACK_LINKS);
  ASSERT_THAT(admitting.Names(), ElementsAre(kAnn));

  ASSERT_EQ(KoLogoutSession(session), KO_OK);
  // Another user logs in on the same session, so the refusals below cannot be put down to a
  // missing login: the open handle still belongs to Bob's time.
  ASSERT_EQ(KoLoginSession(session, kCat.c_str(), kUserPassword.c_str()), KO_OK);
  EXPECT_EQ(KoFirst(admitting), 0U);
  EXPECT_EQ(KoGetLastError(admitting), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoCount(admitting), 0U);
  EXPECT_EQ(admitting.TryGet(KO_ATTR_NAME), KO_ERR_NOT_PERMITTED);
}

TEST_F(LinkListsTest, EachListTakesOnlyTheEntriesThatSuitIt) {
  office_.AddEntry("Uncounted", 'R');
  office_.AddEntry("Alias", 'A', kBob.c_str());
  office_.AddEntry("Remote", 'l', "North");
  const ApiHandle users = ann_.Open(KO_TYPE_USER_LINKS);
  const ApiHandle rights = administrator_.Open(KO_TYPE_RIGHTS_LINKS);
  // Rows run in order and share both lists, so the second row for Bob meets the links the first
  // one made. The alias of Bob is still accepted as a delegate, since it counts as an entry of its
  // own. Ann cannot be her own delegate, but may be given rights.
  const struct {
    std::string name;
    KoError as_delegate, for_rights;
  } cases[] = {
      {kBob, KO_OK, KO_OK},
      {kBob, KO_ERR_DUPLICATE, KO_ERR_DUPLICATE},
      {kAnn, KO_ERR_FAILED, KO_OK},
      {"North", KO_ERR_FAILED, KO_ERR_WRONG_ENTRY},
      {"Uncounted", KO_OK, KO_ERR_FAILED},
      {"Alias", KO_OK, KO_ERR_FAILED},
      {"Remote", KO_OK, KO_ERR_FAILED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddNamed(ann_, users, c.name), c.as_delegate) << c.name;
    EXPECT_EQ(AddNamed(administrator_, rights, c.name), c.for_rights) << c.name;
  }
  EXPECT_EQ(KoAdd(rights, rights, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(users, users, 0, nullptr), KO_ERR_FAILED);
  EXPECT_THAT(rights.Names(), ElementsAre(kBob, kAnn));
}

TEST_F(LinkListsTest, EntryOfAnotherPostOfficeIsNotTakenForOneOfOurs) {
  // Cat exists in both post offices, so her name alone does not show that the entry comes from the
  // wrong one.
  const ApiPostOffice laptop(
      "Laptop", {{KO_OPT_USER_NAME, kCat.c_str()}, {KO_OPT_USER_PASSWORD, kUserPassword.c_str()}});
  const ApiHandle delegates = bob_.Open(KO_TYPE_USER_LINKS);
  EXPECT_EQ(AddNamed(laptop.LogIn(kCat), delegates, kCat), KO_ERR_FAILED);
  EXPECT_THAT(delegates.Names(), testing::IsEmpty());
}

TEST_F(LinkListsTest, WhoMayChangeWhichList) {
  // Ann has to admit Bob before he can open a session on her mailbox below. The links made here
  // are also the single records that the table expects to find unchanged.
  WithLinkTo(ann_, KO_TYPE_USER_LINKS, kBob);
  WithLinkTo(administrator_, KO_TYPE_EXCHANGE_SETTINGS, "North");
  const ApiSession all_but_exchange = Grant(kCat, KO_RIGHT_ALL & ~KO_RIGHT_EXCHANGE);
  const ApiSession delegate = AsDelegate(bob_, kAnn);
  const ApiSession guest = office_.Guest();
  KoRefresh(ann_);

  // Each value is what the existing link holds before the refused calls; 7 is what a new exchange
  // settings link starts with.
  const struct {
    uint32_t type, attribute, value;
    std::vector<const ApiSession*> refused;
  } lists[] = {
      {KO_TYPE_USER_LINKS, KO_ATTR_DELEGATE_PERMISSION, KO_DELEGATE_ADMITTED, {&delegate, &guest}},
      {KO_TYPE_RIGHTS_LINKS,
       KO_ATTR_RIGHTS,
       KO_RIGHT_ALL & ~KO_RIGHT_EXCHANGE,
       {&guest, &ann_, &all_but_exchange}},
      {KO_TYPE_EXCHANGE_SETTINGS,
       KO_ATTR_EXCHANGE_SETTING_6,
       7,
       {&guest, &ann_, &all_but_exchange}},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.type);
    // Without a login the list cannot even be opened. The refused sessions do get a list, and are
    // stopped when they try to change it.
    EXPECT_EQ(ApiSession(office_.path()).TryOpen(c.type).get(), nullptr);
    for (const ApiSession* session : c.refused) {
      const ApiHandle list = session->Open(c.type);
      EXPECT_EQ(list.Set(c.attribute, 0xFF), KO_ERR_NOT_PERMITTED);
      EXPECT_EQ(AddNamed(*session, list, kCat), KO_ERR_NOT_PERMITTED);
      EXPECT_EQ(KoDestroy(list), KO_ERR_NOT_PERMITTED);
    }
    KoRefresh(ann_);
    // One element with the old value rules out all three changes at once: nothing was set, added
    // or deleted.
    EXPECT_THAT(ann_.Open(c.type).Numbers(c.attribute), ElementsAre(c.value));
  }
}

TEST_F(LinkListsTest, RightsComeWithTheLinkAndGoWithIt) {
  const ApiSession bob = Grant(kBob, KO_RIGHT_EXCHANGE);
  // The exchange right by itself is enough to add exchange settings.
  EXPECT_EQ(AddNamed(bob, bob.Open(KO_TYPE_EXCHANGE_SETTINGS), "North"), KO_OK);

  const ApiHandle rights = administrator_.OpenAt(KO_TYPE_RIGHTS_LINKS, kBob);
  EXPECT_EQ(rights.Number(KO_ATTR_LINK_SOURCE), administrator_.Number(KO_ATTR_USER_ID));
  EXPECT_EQ(rights.Set(KO_ATTR_NAME, "Other"), KO_ERR_UNKNOWN_ATTRIBUTE);
  ASSERT_EQ(KoDestroy(rights), KO_OK);
  // Rights are looked at through a new login, which finds none once the link is gone.
  EXPECT_EQ(office_.LogIn(kBob).Number(KO_ATTR_RIGHTS), 0U);
}

TEST_F(LinkListsTest, ListPutOnAForeignRecordChangesNothing) {
  const uint32_t bobs_link = WithLinkTo(bob_, KO_TYPE_USER_LINKS, kAnn).Ids().at(0);
  const uint32_t rights_link = WithLinkTo(administrator_, KO_TYPE_RIGHTS_LINKS, kAnn).Ids().at(0);
  KoRefresh(ann_);
  const ApiHandle anns = ann_.Open(KO_TYPE_USER_LINKS);
  // The ids are a link of the same type with another owner, a link of another type, and an entry
  // that is no link. GoTo accepts a bare id, so set and delete must check the record themselves.
  for (const uint32_t foreign : {bobs_link, rights_link, north_}) {
    anns.GoTo(foreign);
    EXPECT_EQ(anns.Set(KO_ATTR_DELEGATE_PERMISSION, 0xFF), KO_ERR_FAILED);
    EXPECT_EQ(KoDestroy(anns), KO_ERR_FAILED);
  }
  // Nor does a source that stands on something else than an entry.
  const ApiHandle directory = ann_.Open(KO_TYPE_DIRECTORY);
  directory.GoTo(bobs_link);
  EXPECT_EQ(KoAdd(anns, directory, 0, nullptr), KO_ERR_FAILED);

  KoRefresh(bob_);
  EXPECT_THAT(bob_.Open(KO_TYPE_USER_LINKS).Numbers(KO_ATTR_DELEGATE_PERMISSION),
              ElementsAre(KO_DELEGATE_ADMITTED));
}

TEST_F(LinkListsTest, FailedWriteOfAChangeIsReported) {
  const ApiSession administrator = office_.Administrator();
  const ApiHandle rights = WithLinkTo(administrator, KO_TYPE_RIGHTS_LINKS, kAnn);
  // The fault lasts until it is reset, so a retried write could not hide it. It is lifted before
  // the login, and the rights then read 0, as on a link whose rights were never set.
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpods", .times = kLasting});
  EXPECT_NE(rights.Set(KO_ATTR_RIGHTS, KO_RIGHT_ALL), KO_OK);
  faults_.Reset();
  EXPECT_EQ(office_.LogIn(kAnn).Number(KO_ATTR_RIGHTS), 0U);
}

TEST_F(LinkListsTest, ExchangeSettingsReadBackFromAnotherProcess) {
  constexpr uint32_t kFirst = KO_ATTR_EXCHANGE_TIME;
  constexpr uint32_t kLast = KO_ATTR_EXCHANGE_SETTING_5;
  const ApiHandle list = WithLinkTo(administrator_, KO_TYPE_EXCHANGE_SETTINGS, "North");
  std::vector<uint32_t> first_values;
  // The attribute ids run without a gap from kFirst to kLast. Each default is read just before its
  // own write, so a write that spilled into a later attribute would show in first_values. The
  // written values, from 100 up, all differ, so swapped fields would be noticed.
  for (uint32_t id = kFirst; id <= kLast; ++id) {
    first_values.push_back(list.Number(id));
    ASSERT_EQ(list.Set(id, id - kFirst + 100), KO_OK);
  }
  EXPECT_THAT(first_values, ElementsAre(0, 0, 0, 0, 1, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0));
  EXPECT_EQ(list.Set(KO_ATTR_RIGHTS, 1), KO_ERR_UNKNOWN_ATTRIBUTE);
  EXPECT_EQ(AddNamed(administrator_, list, office_.name()), KO_ERR_FAILED);

  const uint32_t link = list.Ids().at(0);
  // The child opens the link by its id as a guest, so the values it reads must have reached the
  // store. Its expectations count here through the way it ends, which Wait reports.
  ChildProcess reader([&] {
    const ApiSession guest = office_.Guest();
    const ApiHandle settings(KoOpenFromID(guest, link, KO_OBJECT_EXCHANGE_SETTINGS, 0));
    EXPECT_EQ(settings.Number(KO_ATTR_CURRENT_ITEM), north_);
    for (uint32_t id = kFirst; id <= kLast; ++id) EXPECT_EQ(settings.Number(id), id - kFirst + 100);
  });
  EXPECT_EQ(reader.Wait(), ChildEnd::kPassed);

  // Unlike rights links, exchange settings may hold the same post office twice. The names are then
  // equal, so the older link has to be picked by its id.
  ASSERT_EQ(AddNamed(administrator_, list, "North"), KO_OK);
  EXPECT_THAT(list.Names(), ElementsAre("North", "North"));
  list.GoTo(link);
  ASSERT_EQ(KoDestroy(list), KO_OK);
  EXPECT_THAT(list.Numbers(KO_ATTR_EXCHANGE_SETTING_6), ElementsAre(7));
}

}  // namespace
}  // namespace ko::test
