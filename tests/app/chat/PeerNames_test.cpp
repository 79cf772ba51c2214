/*
 * Follows a peer's number to the name and head picture shown for it. Numbers are normalised,
 * contacts are read from a replaced address book, and DemoGlobalClass then picks a text from fixed
 * accounts, contacts, stored users or groups, with the number or id itself as the last resort. A
 * separate test covers the error texts that are loaded from a JSON file in the bundle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/AddressBookManager.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/ErrorMsgObject.h"
#include "platform/foundation/files.h"
#include "platform/services/address_book.h"
#include "tests/app/chat/chat_fixture.h"

namespace {

// Each phone is a number followed by its label; nullopt stands for a field missing from the
// person's entry.
services::AddressBookPerson personOf(std::optional<std::string> family, std::optional<std::string> given,
                                     std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> phones) {
  services::AddressBookPerson person;
  person.familyName = std::move(family);
  person.givenName = std::move(given);
  person.phones = std::move(phones);
  return person;
}

}  // namespace

TEST(AddressBookNumbers, AreNormalisedAsTheBookStoresThem) {
  // A leading +86 or +086 is dropped, but 0086 stays. Blanks, dashes and brackets go, also in
  // their no-break or full-width forms, while # and the dot stay.
  const std::pair<const char*, const char*> cases[] = {
      {"+86 138-0013-8000", "13800138000"},
      {"+086 13800138000", "13800138000"},
      {"(010) 6552-9988", "01065529988"},
      {"0086 138 0013 8000", "008613800138000"},
      {"138\u00A00013*8000;", "13800138000"},
      {"\uFF08010\uFF09123#45.6", "010123#45.6"},
      {"  13800138000\t", "13800138000"},
  };
  for (const auto& [raw, stored] : cases) EXPECT_EQ(AddressBookManager::normalisedPhone(raw), stored) << raw;
}

class PeerNamesTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // The first person has two numbers labelled "mobile", the third no name, the fourth no label,
    // and the fifth shares a number with Li. Three usable contacts remain.
    services::AddressBook::shared().setPeopleForTest(std::vector<services::AddressBookPerson>{
        personOf("张", "三", {{"+86 138-0013-8000", "mobile"}, {"139 0000 0000", "mobile"}}),
        personOf(std::nullopt, "Li", {{"13700000000", "home"}}),
        personOf(std::nullopt, std::nullopt, {{"13600000000", "work"}}),
        personOf("No", "Label", {{"13500000000", std::nullopt}}),
        personOf("Second", "Owner", {{"13700000000", "work"}}),
    });
  }
  std::shared_ptr<DemoGlobalClass> global() { return DemoGlobalClass::sharedInstance(); }
};

TEST_F(PeerNamesTest, ContactsAreReadOnceAndLookedUpByExactNumber) {
  const auto contacts = AddressBookManager::sharedInstance()->allContacts();
  ASSERT_TRUE(contacts);
  ASSERT_EQ(contacts->size(), 3u) << "no name or no labelled number: left out";
  EXPECT_EQ((*contacts)[0]->name(), "张三");
  EXPECT_EQ((*contacts)[0]->firstLetter(), "Z");
  EXPECT_EQ((*contacts)[0]->phones().at("mobile"), "13900000000") << "the later number under a label";
  EXPECT_EQ((*contacts)[0]->head(), "chatui_head_bg");
  auto manager = AddressBookManager::sharedInstance();
  // The lookup does not normalise its argument, so the +86 form finds nothing.
  EXPECT_EQ(manager->checkAddressBook("+8613700000000"), nullptr);
  ASSERT_NE(manager->checkAddressBook("13700000000"), nullptr);
  EXPECT_EQ(manager->checkAddressBook("13700000000")->name(), "Li") << "the first listed owner";
  EXPECT_EQ(services::AddressBook::shared().readsForTest(), 1);
  EXPECT_EQ(manager->allContactsBySorted().at("L").size(), 1u);
}

TEST_F(PeerNamesTest, NamesFollowTheirRules) {
  db->addUserName("30003", "Stored", 2);
  EXPECT_EQ(global()->getOtherNameWithPhone(""), "");
  EXPECT_EQ(global()->getOtherNameWithPhone(kSystemNoticeAccount), "系统通知");
  EXPECT_EQ(global()->getOtherNameWithPhone(kCustomerServiceAccount), "在线客服");
  EXPECT_EQ(global()->getOtherNameWithPhone("13700000000"), "Li");
  EXPECT_EQ(global()->getOtherNameWithPhone("30003"), "Stored");
  EXPECT_EQ(global()->getOtherNameWithPhone("40004"), "40004");
  // Sex 2 is stored for 30003 and gives the female picture; an unknown number gets the male one.
  EXPECT_EQ(global()->getOtherImageWithPhone("30003"), "female_default_head_img");
  EXPECT_EQ(global()->getOtherImageWithPhone("40004"), "male_default_head_img");
  EXPECT_EQ(global()->getOtherImageWithPhone("13700000000"), "chatui_head_bg");
  // The leading g alone decides for the group picture, although the rest is Li's number.
  EXPECT_EQ(global()->getOtherImageWithPhone("g13700000000"), "group_head");
}

TEST_F(PeerNamesTest, GroupsShowTheirStoredNameElseTheirId) {
  auto group = foundation::make<QVGroup>();
  group->setGroupId("g1");
  group->setName("Hikers");
  db->addGroupID(*group);
  EXPECT_EQ(global()->getOtherNameWithPhone("g1"), "Hikers");
  EXPECT_EQ(global()->getOtherNameWithPhone("g2"), "g2");
}

TEST(ErrorMsgObjectTexts, AreReadOnlyOnceTheSharedInstanceLoadsThem) {
  testkit::Harness h;
  foundation::files::writeAtomic(h.bundleRoot() + "/ReturnCode.json", R"({"170003":"未登录到云平台","1":2})");
  // This check has to come before sharedInstance(), because message() itself does not load the
  // texts. Code 1 holds a number, not a text, and so yields nothing even after loading.
  EXPECT_EQ(ErrorMsgObject::message(170003), std::nullopt) << "not loaded yet";
  ErrorMsgObject::sharedInstance();
  EXPECT_EQ(ErrorMsgObject::message(170003), "未登录到云平台");
  EXPECT_EQ(ErrorMsgObject::message(42), std::nullopt);
  EXPECT_EQ(ErrorMsgObject::message(1), std::nullopt) << "only texts";
}
