/*
 * Pins the wire form of a call's session description and the helpers that build and read it. The
 * fixture's offered description is compared byte by byte, then its attributes are read back
 * through isRtpMap and attributeText. The remaining cases cover number handling: negative payload
 * types, and ports, which travel as text and are turned into numbers only when read. Type names
 * are checked last.
 */
#include "servicecore/source/QVprotobuf/call/SessionDescription.h"

#include "tests/servicecore/source/QVprotobuf/call/call_event_fixture.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(SessionDescription, OfferedDescriptionLineByLine) {
  SessionDesProtocolInner sdp;
  fillOfferedDescription(sdp);
  // Each part is kept without its own tag and length; those are added where the parts are joined.
  // This one is 13 bytes, hence "0a 0d" in front of it there.
  const std::string origin = "08 01 10 02 1a 07 30 2e 30 2e 30 2e 30";
  const std::string connection = "0a 02 49 4e 12 03 49 50 34 1a 07 31 2e 32 2e 33 2e 34";
  // The port is the text "4000", not a number, and the two formats are nested records holding the
  // texts "0" and "8".
  const std::string audio = "0a 05 61 75 64 69 6f 12 04 34 30 30 30 1a 05 61 75 64 69 6f 22 03 0a 01 30 22 03 0a 01 38";
  // Payload type 0 is sent explicitly as 10 00. The clock rate c0 3e is 64 + 62 * 128 = 8000.
  const std::string pcmu = "0a 06 72 74 70 6d 61 70 10 00 1a 04 50 43 4d 55 20 c0 3e";
  const std::string pcma = "0a 06 72 74 70 6d 61 70 10 08 1a 04 50 43 4d 41 20 c0 3e";
  const std::string sendrecv = "0a 08 73 65 6e 64 72 65 63 76";
  EXPECT_EQ(recordHex(sdp), "0a 0d " + origin + " 12 12 " + connection + " 1a 1e " + audio + " 2a 13 " + pcmu +
                                " 2a 13 " + pcma + " 2a 0a " + sendrecv);
  EXPECT_FALSE(sdp.has_audioconnection());
  EXPECT_FALSE(sdp.has_videomedia());
}

TEST(SessionDescription, AttributesReadBack) {
  SessionDesProtocolInner sdp;
  fillOfferedDescription(sdp);
  // An empty value is still a value: it is sent as 2a 00 and gives the text "fmtp:" with its
  // colon, whereas "sendrecv", added without a value, reads back with no colon.
  addAttribute(*sdp.mutable_videoattrs(), "fmtp", "");
  addAttribute(*sdp.mutable_videoattrs(), "fmtp", "97 profile-level-id=42e01f");
  const MediaAttrs& audio = sdp.audioattrs();
  EXPECT_TRUE(isRtpMap(audio.Get(0)));
  EXPECT_EQ(audio.Get(1).payloadtype(), 8);
  EXPECT_EQ(audio.Get(1).clockrate(), 8000u);
  // An rtpmap keeps its payload type, codec and clock rate in fields of their own and leaves the
  // value unset.
  EXPECT_FALSE(audio.Get(1).has_value());
  EXPECT_FALSE(isRtpMap(audio.Get(2)));
  EXPECT_EQ(attributeText(audio.Get(2)), "sendrecv");
  EXPECT_EQ(attributeText(sdp.videoattrs(0)), "fmtp:");
  EXPECT_EQ(recordHex(sdp.videoattrs(0)), "0a 04 66 6d 74 70 2a 00");
  EXPECT_EQ(attributeText(sdp.videoattrs(1)), "fmtp:97 profile-level-id=42e01f");
}

// A negative int32 is widened to 64 bits before it is encoded, and 64 bits at seven per byte need
// ten bytes.
TEST(SessionDescription, NegativePayloadTypeTakesTenBytes) {
  MediaAttrInner attr;
  attr.set_name("x");
  attr.set_payloadtype(-1);
  EXPECT_EQ(recordHex(attr), "0a 01 78 10 ff ff ff ff ff ff ff ff ff 01");
  MediaAttrInner parsed;
  ASSERT_EQ(decodeRecord(parsed, bytes("0a 01 78 10 ff ff ff ff ff ff ff ff ff 01")), 0);
  EXPECT_EQ(parsed.payloadtype(), -1);
}

// Leading blanks and one sign are accepted, and digits are read up to the first other character: "
// \t12abc" gives 12. A sign must touch its digits, so "- 5" gives 0. Numbers beyond int32 stop at
// its limits instead of wrapping, and negative results are passed on to the caller.
TEST(SessionDescription, MediaPortIsTheLeadingNumberOfItsText) {
  struct Case {
    const char* text;
    int32_t port;
  } cases[] = {
      {"4000", 4000},   {" \t12abc", 12}, {"-1", -1},          {"+5", 5},
      {"abc", 0},       {"", 0},          {"- 5", 0},          {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MediaDesNameAddrInner media;
    media.set_port(c.text);
    EXPECT_EQ(mediaPort(media), c.port);
  }
  MediaDesNameAddrInner written;
  // The number is written as text with no range check, so -7 comes out as "-7".
  setMediaLine(written, "video", -7);
  EXPECT_EQ(written.port(), "-7");
  EXPECT_EQ(written.title(), "video");
}

TEST(SessionDescription, TypeNames) {
  EXPECT_EQ(SessionDesProtocolInner::default_instance().GetTypeName(), "SessionDesProtocolInner");
  EXPECT_EQ(OwnerCreatorInner::default_instance().GetTypeName(), "OwnerCreatorInner");
  EXPECT_EQ(ConnInfoInner::default_instance().GetTypeName(), "ConnInfoInner");
  EXPECT_EQ(MediaDesNameAddrInner::default_instance().GetTypeName(), "MediaDesNameAddrInner");
  // A nested record's type name includes its parent's.
  EXPECT_EQ(MediaDesNameAddrInner::MediaFormatInner::default_instance().GetTypeName(),
            "MediaDesNameAddrInner.MediaFormatInner");
  EXPECT_EQ(MediaAttrInner::default_instance().GetTypeName(), "MediaAttrInner");
  EXPECT_EQ(CallEventDataInner::default_instance().GetTypeName(), "CallEventDataInner");
}

}  // namespace
