#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(CreateInterphone, EveryAccountInOrder) {
  const char* members[] = {"A", "B", "A"};
  CreateInterphoneInner record;
  ASSERT_EQ(fillCreateInterphone(record, members, 3), 0);
  EXPECT_EQ(recordHex(record), "0a 01 41 0a 01 42 0a 01 41");
}

TEST(CreateInterphone, Refusals) {
  const char* members[] = {"A"};
  const char* withNull[] = {nullptr};
  struct Case {
    const char* name;
    const char* const* members;
    int32_t count;
  } cases[] = {{"no array", nullptr, 1}, {"count 0", members, 0}, {"negative count", members, -1}, {"null", withNull, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CreateInterphoneInner record;
    EXPECT_EQ(fillCreateInterphone(record, c.members, c.count), kArgumentMissing);
    EXPECT_EQ(record.members_size(), 0);
  }
}

TEST(ControlInterphoneMic, TakeIsOneReleaseIsTwo) {
  ControlInterphoneMicInner take;
  ASSERT_EQ(fillControlInterphoneMic(take, true, "i"), 0);
  EXPECT_EQ(recordHex(take), "0a 01 69 10 01");
  ControlInterphoneMicInner release;
  ASSERT_EQ(fillControlInterphoneMic(release, false, "i"), 0);
  EXPECT_EQ(recordHex(release), "0a 01 69 10 02");

  ControlInterphoneMicInner noId;
  EXPECT_EQ(fillControlInterphoneMic(noId, true, ""), kArgumentMissing);
  EXPECT_EQ(noId.ByteSizeLong(), 0u);
}

TEST(GetInterphoneMembers, IdIsRequired) {
  GetInterphoneMembersInner record;
  ASSERT_EQ(fillGetInterphoneMembers(record, "i"), 0);
  EXPECT_EQ(recordHex(record), "0a 01 69");
  GetInterphoneMembersInner noId;
  EXPECT_EQ(fillGetInterphoneMembers(noId, nullptr), kArgumentMissing);
}

}  // namespace
