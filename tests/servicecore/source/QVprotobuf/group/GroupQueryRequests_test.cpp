/*
 * Pins the requests that read group data: details, own groups, members and a member's card. The
 * paged ones name the last entry already received as a border, and leaving it out asks for the
 * first page. Ids a request depends on are required, while a missing account is sent as an empty
 * text. The short, distinct values make a swapped field visible in the hex.
 */
#include "servicecore/source/QVprotobuf/group/GroupQueryRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(GetGroupDetail, AccountThenGroup) {
  GetGroupDetailInner record;
  ASSERT_EQ(fillGetGroupDetail(record, "u1", "g1"), 0);
  EXPECT_EQ(recordHex(record), "0a 02 75 31 12 02 67 31");
  GetGroupDetailInner noGroup;
  EXPECT_EQ(fillGetGroupDetail(noGroup, "u1", ""), kArgumentMissing);
  EXPECT_EQ(noGroup.ByteSizeLong(), 0u);
}

// A null and an empty border both mean the first page, so neither sends field 2. Page size 0 is
// still sent (18 00), but type 0 is left out. 20 is hex 14.
TEST(GetOwnerGroups, BorderOnlyWhenGivenTypeOnlyWhenNotZero) {
  struct Case {
    const char* name;
    const char* account;
    const char* border;
    int32_t pageSize;
    int32_t groupType;
    std::string bytes;
  } cases[] = {
      {"first page", "a", nullptr, 20, 2, "0a 01 61 18 14 20 02"},
      {"after group g7", "a", "g7", 20, 2, "0a 01 61 12 02 67 37 18 14 20 02"},
      {"an empty border is the first page", "a", "", 20, 2, "0a 01 61 18 14 20 02"},
      {"page size 0, type 0, before any login", nullptr, nullptr, 0, 0, "0a 00 18 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetOwnerGroupsInner record;
    fillGetOwnerGroups(record, c.account, c.border, c.pageSize, c.groupType);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
}

// The function takes the account before the group, but the wire has the group in field 1 and the
// account in field 2.
TEST(GetGroupMembers, GroupThenAccountThenBorderAndPage) {
  struct Case {
    const char* name;
    const char* account;
    const char* border;
    int32_t pageSize;
    std::string bytes;
  } cases[] = {
      {"first page", "a", nullptr, 20, "0a 01 67 12 01 61 20 14"},
      {"an empty border is the first page", "a", "", 20, "0a 01 67 12 01 61 20 14"},
      {"after member m", "a", "m", 20, "0a 01 67 12 01 61 1a 01 6d 20 14"},
      {"page size 0 before any login", nullptr, nullptr, 0, "0a 01 67 12 00 20 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetGroupMembersInner record;
    ASSERT_EQ(fillGetGroupMembers(record, c.account, "g", c.border, c.pageSize), 0);
    EXPECT_EQ(recordHex(record), c.bytes);
  }
  GetGroupMembersInner noGroup;
  EXPECT_EQ(fillGetGroupMembers(noGroup, "a", nullptr, "m", 20), kArgumentMissing);
  // Account, border and page size were all given, yet none of them may remain after the refusal.
  EXPECT_EQ(noGroup.ByteSizeLong(), 0u);
}

// The arguments are group, then member; the bytes are the other way round, "m" (6d) in field 1 and
// "g" (67) in field 2. Both are required.
TEST(QueryGroupMemberCard, MemberBeforeGroup) {
  QueryGroupMemberCardInner record;
  ASSERT_EQ(fillQueryGroupMemberCard(record, "g", "m"), 0);
  EXPECT_EQ(recordHex(record), "0a 01 6d 12 01 67");
  QueryGroupMemberCardInner noMember;
  EXPECT_EQ(fillQueryGroupMemberCard(noMember, "g", ""), kArgumentMissing);
  QueryGroupMemberCardInner noGroup;
  EXPECT_EQ(fillQueryGroupMemberCard(noGroup, nullptr, "m"), kArgumentMissing);
}

}  // namespace
