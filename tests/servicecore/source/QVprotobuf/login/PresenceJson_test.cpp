#include "servicecore/source/QVprotobuf/login/PresenceJson.h"

#include "servicecore/source/QVprotobuf/login/PublishPresence.pb.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(MultiDeviceJson, DeviceTypeBeforeStateOnlyWhenPresent) {
  // two devices: state "1" with deviceType 2; deviceType 3 alone
  MultiDeviceNotifyInner record;
  ASSERT_EQ(decodeFrom(record, bytes("0b 0a 05 0a 01 31 10 02 0a 02 10 03")), 0);
  EXPECT_EQ(compactOrNothing(multiDeviceJson(record)),
            R"({"devices":[{"deviceType":2,"state":"1"},{"deviceType":3}]})");
}

TEST(MultiDeviceJson, NoDevicesNoJson) {
  EXPECT_EQ(compactOrNothing(multiDeviceJson(MultiDeviceNotifyInner())), "nothing");
}

TEST(PresenceJson, FriendKeysInFieldOrder) {
  struct Case {
    const char* name;
    std::function<void(Friend&)> fill;
    const char* json;
  } cases[] = {
      {"account only", [](Friend& f) { f.set_useracc("a"); }, R"({"friends":[{"useracc":"a"}]})"},
      {"every field",
       [](Friend& f) {
         f.set_userdata("u");
         f.set_timestamp("t");
         f.set_network(1);
         f.set_subtype(4);
         f.set_type(3);
         f.set_nickname("N");
         f.set_useracc("a");
       },
       R"({"friends":[{"useracc":"a","nickName":"N","type":3,"subType":4,"network":1,"timestamp":"t",)"
       R"("userdata":"u"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublishPresenceRespInner record;
    c.fill(*record.add_friends());
    EXPECT_EQ(compactOrNothing(presenceJson(record)), c.json);
  }
}

TEST(PresenceJson, NoFriendsNoJson) {
  EXPECT_EQ(compactOrNothing(presenceJson(PublishPresenceRespInner())), "nothing");
}

TEST(PublishPresence, KeepsItsWireForm) {
  // spare1 1, spare4 "x", and field 5 that nobody declares
  const std::string frame = bytes("07 08 01 22 01 78 28 02");
  PublishPresenceInner record;
  ASSERT_EQ(decodeFrom(record, frame), 0);
  EXPECT_EQ(record.GetTypeName(), "PublishPresenceInner");
  EXPECT_EQ(frameHex(record), hex(frame));
}

}  // namespace
