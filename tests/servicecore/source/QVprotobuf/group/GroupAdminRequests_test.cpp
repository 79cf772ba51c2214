/*
 * Pins the requests that create, change, dismiss and quit a group. Each fill function checks its
 * required argument, copies the others into a record under its own rules for null, empty and zero,
 * and the record is then compared as hex. Those rules differ between requests: an empty text is
 * dropped when creating a group but sent when changing one. A refused fill must leave the record
 * empty, and received fields the schema can't place must survive a round trip.
 */
#include "servicecore/source/QVprotobuf/group/GroupAdminRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

// Setters run from field 6 down to field 1, but the output ascends by field number. Setting scope
// to 0 still sends it (30 00), because a field counts as present once it is set, whatever its
// value.
TEST(CreateGroup, FieldsGoInNumberOrderWhateverTheOrderTheyWereSet) {
  CreateGroupInner record;
  record.set_scope(1);
  record.set_name("b");
  record.set_useracc("a");
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 62 30 01");
  record.set_scope(0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 62 30 00");
}

// Scope (30) and field 8 (40) are sent even when 0. An option of 0, a false discussion flag, and
// null or empty texts are left out. The type needs kNoGroupType to be left out, since 0 is a type
// that gets sent. A null account, as before login, is sent as an empty text: 0a 00.
TEST(CreateGroup, FillRules) {
  struct Case {
    const char* name;
    const char* account;
    int32_t type;
    const char* province;
    int32_t groupOption;
    const char* remark;
    bool discussion;
    std::string bytes;
  } cases[] = {
      {"no type, no texts, no option, not a discussion", "a", kNoGroupType, "", 0, nullptr, false,
       "0a 01 61 12 01 62 30 00 40 00"},
      {"type 0 is sent", "a", 0, nullptr, 0, nullptr, false, "0a 01 61 12 01 62 18 00 30 00 40 00"},
      {"before any login", nullptr, kNoGroupType, nullptr, 0, nullptr, false, "0a 00 12 01 62 30 00 40 00"},
      {"not dismissable", "a", kNoGroupType, nullptr, 1, nullptr, false, "0a 01 61 12 01 62 30 00 40 00 48 01"},
      {"type, province, option, remark, discussion", "a", 3, "p", 2, "r", true,
       "0a 01 61 12 01 62 18 03 22 01 70 30 00 40 00 48 02 52 01 72 58 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CreateGroupInner record;
    ASSERT_EQ(fillCreateGroup(record, c.account, "b", c.type, c.province, nullptr, 0, "", 0, c.groupOption,
                              c.remark, c.discussion),
              0);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
}

// Fields 8 and 9 both get 2 here, so a swap of those two would go unnoticed; FillRules tells them
// apart by keeping field 8 at 0 while the option is 1 or 2.
TEST(CreateGroup, EveryArgumentLandsInItsField) {
  CreateGroupInner record;
  ASSERT_EQ(fillCreateGroup(record, "a", "b", 3, "p", "c", 1, "d", 2, 2, "r", true), 0);
  EXPECT_EQ(recordHex(record), "0a 01 61 12 01 62 18 03 22 01 70 2a 01 63 30 01 3a 01 64 40 02 48 02 52 01 72 58 01");
}

TEST(CreateGroup, NameIsRequired) {
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    CreateGroupInner record;
    EXPECT_EQ(fillCreateGroup(record, "a", name, 1, "p", "c", 1, "d", 1, 1, "r", true), kArgumentMissing);
    EXPECT_EQ(record.ByteSizeLong(), 0u);
  }
}

TEST(CreateGroup, UndeclaredFieldsAndWrongWireTypesComeBackAfterTheDeclaredOnes) {
  // useracc "a", field 3 sent as a text, isDiscuss 1, field 12
  CreateGroupInner record;
  // Field 3 is declared as a number, so the text sent under its tag 1a is kept as an unknown field
  // instead of failing the parse. Field 12 isn't declared at all.
  ASSERT_EQ(decodeRecord(record, bytes("0a 01 61 1a 01 78 58 01 60 05")), 0);
  EXPECT_FALSE(record.has_type());
  EXPECT_EQ(record.isdiscuss(), 1u);
  // Declared fields come first (0a, 58), then the unknown ones in the order they arrived (1a, 60).
  EXPECT_EQ(recordHex(record), "0a 01 61 58 01 1a 01 78 60 05");
}

// Null means "leave unchanged" for a text, so an empty one is sent, as 1a 00, and can clear the
// old value. Numbers have no such marker: 0 and below mean unchanged.
TEST(ModifyGroup, TextsWhenGivenNumbersWhenAboveZero) {
  struct Case {
    const char* name;
    const char* groupName;
    int32_t number;
    std::string bytes;
  } cases[] = {
      {"nothing to change", nullptr, 0, "12 01 67"},
      {"an empty name is sent empty", "", 0, "12 01 67 1a 00"},
      {"negative numbers are not sent", nullptr, -1, "12 01 67"},
      {"numbers above 0", nullptr, 5, "12 01 67 20 05 38 05 48 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModifyGroupInner record;
    // The same number goes into all three numeric arguments, fields 4, 7 and 9, so one row checks
    // the rule for each of them.
    ASSERT_EQ(fillModifyGroup(record, "g", c.groupName, c.number, nullptr, nullptr, c.number, nullptr, c.number,
                              nullptr),
              0);
    EXPECT_EQ(recordHex(record), c.bytes);
  }

  ModifyGroupInner all;
  // Distinct values here show that no two arguments are swapped.
  ASSERT_EQ(fillModifyGroup(all, "g", "n", 1, "p", "c", 2, "d", 3, "r"), 0);
  EXPECT_EQ(recordHex(all), "12 01 67 1a 01 6e 20 01 2a 01 70 32 01 63 38 02 42 01 64 48 03 52 01 72");
}

TEST(ModifyGroup, GroupIdIsRequired) {
  ModifyGroupInner record;
  EXPECT_EQ(fillModifyGroup(record, "", "n", 1, "p", "c", 1, "d", 1, "r"), kArgumentMissing);
  EXPECT_EQ(record.ByteSizeLong(), 0u);
}

// Field 1 isn't written by fillModifyGroup, but a received one must be decoded and written back.
TEST(ModifyGroup, ReceivedSpareTextIsKept) {
  ModifyGroupInner record;
  ASSERT_EQ(decodeRecord(record, bytes("0a 01 73 12 01 67")), 0);
  EXPECT_EQ(record.sparetext(), "s");
  EXPECT_EQ(recordHex(record), "0a 01 73 12 01 67");
}

TEST(DismissAndQuit, AccountThenGroup) {
  DismissGroupInner dismiss;
  ASSERT_EQ(fillDismissGroup(dismiss, "u1", "g1"), 0);
  EXPECT_EQ(recordHex(dismiss), "0a 02 75 31 12 02 67 31");
  QuitGroupInner quit;
  ASSERT_EQ(fillQuitGroup(quit, "u1", "g1"), 0);
  EXPECT_EQ(recordHex(quit), "0a 02 75 31 12 02 67 31");

  // A missing account isn't an error, unlike a missing group id; it goes out as an empty field 1.
  DismissGroupInner beforeLogin;
  ASSERT_EQ(fillDismissGroup(beforeLogin, nullptr, "g1"), 0);
  EXPECT_EQ(recordHex(beforeLogin), "0a 00 12 02 67 31");
}

TEST(DismissAndQuit, GroupIdIsRequired) {
  for (const char* groupId : {static_cast<const char*>(nullptr), ""}) {
    DismissGroupInner dismiss;
    EXPECT_EQ(fillDismissGroup(dismiss, "u1", groupId), kArgumentMissing);
    // The account was valid, so an empty record shows that a refusal leaves no half-filled request
    // behind.
    EXPECT_EQ(dismiss.ByteSizeLong(), 0u);
    QuitGroupInner quit;
    EXPECT_EQ(fillQuitGroup(quit, "u1", groupId), kArgumentMissing);
    EXPECT_EQ(quit.ByteSizeLong(), 0u);
  }
}

}  // namespace
