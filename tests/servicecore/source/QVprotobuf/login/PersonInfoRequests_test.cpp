#include "servicecore/source/QVprotobuf/login/PersonInfoRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(PersonInfo, EachGivenValueIsSentEmptyTextsIncluded) {
  struct Case {
    const char* name;
    const char* nickname;
    int32_t sex;
    const char* birth;
    const char* sign;
    std::string frame;
  } cases[] = {
      {"sex 0 alone", nullptr, 0, nullptr, nullptr, "02 10 00"},
      {"empty nickname alone", "", -1, nullptr, nullptr, "02 0a 00"},
      {"everything", "Al", 2, "1990-01-01", "hi",
       "16 0a 02 41 6c 10 02 1a 0a 31 39 39 30 2d 30 31 2d 30 31 22 02 68 69"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PersonInfoInner record;
    ASSERT_EQ(fillPersonInfo(record, c.nickname, c.sex, c.birth, c.sign), 0);
    EXPECT_EQ(frameHex(record), c.frame);
  }
}

TEST(PersonInfo, NothingToSendIsRefused) {
  PersonInfoInner record;
  EXPECT_EQ(fillPersonInfo(record, nullptr, -1, nullptr, nullptr), kArgumentMissing);
  EXPECT_EQ(record.ByteSizeLong(), 0u);
}

TEST(QueryPersonInfo, AccountIsRequired) {
  QueryPersonInfoInner record;
  EXPECT_EQ(fillQueryPersonInfo(record, nullptr), kArgumentMissing);
  EXPECT_EQ(fillQueryPersonInfo(record, ""), kArgumentMissing);
  ASSERT_EQ(fillQueryPersonInfo(record, "bob"), 0);
  EXPECT_EQ(frameHex(record), "05 0a 03 62 6f 62");
}

TEST(GetUserState, OneEntryPerAccountInOrder) {
  const char* accounts[] = {"a", "b", "a"};
  GetUserStateInner record;
  ASSERT_EQ(fillGetUserState(record, accounts, 3), 0);
  EXPECT_EQ(hex(record.SerializeAsString()), "0a 01 61 0a 01 62 0a 01 61");

  GetUserStateInner firstTwo;
  ASSERT_EQ(fillGetUserState(firstTwo, accounts, 2), 0);
  EXPECT_EQ(firstTwo.useracc_size(), 2);
}

TEST(GetUserState, Refusals) {
  const char* withNull[] = {"a", nullptr};
  const char* one[] = {"a"};
  struct Case {
    const char* name;
    const char* const* accounts;
    int32_t count;
  } cases[] = {
      {"no array", nullptr, 1},
      {"count 0", one, 0},
      {"negative count", one, -1},
      {"a null account", withNull, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetUserStateInner record;
    EXPECT_EQ(fillGetUserState(record, c.accounts, c.count), kArgumentMissing);
    EXPECT_EQ(record.useracc_size(), 0);
  }
}

}  // namespace
