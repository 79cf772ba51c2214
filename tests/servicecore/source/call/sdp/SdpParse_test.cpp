// Parsing of single attribute texts, the splitter, and the copy rules of the SDP objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// The second argument is a set of delimiters and not a sequence: with "/:" the text "a:b/c" is cut
// at the colon, which comes first. The text is taken by reference and keeps only what follows the
// cut.
TEST(SplitFirstToken, CutsAtTheFirstDelimiter) {
  std::string text = "a:b/c";
  bool last = true;
  EXPECT_EQ(SplitFirstToken(text, "/:", &last), "a");
  EXPECT_FALSE(last);
  EXPECT_EQ(text, "b/c");
  // The flag is optional; null is accepted.
  EXPECT_EQ(SplitFirstToken(text, "/:", nullptr), "b");
  // With no delimiter left the result is empty and the text stays as it is, so the final token has
  // to be taken from the text itself. The flag being true is the sign for that.
  EXPECT_EQ(SplitFirstToken(text, "/:", &last), "");
  EXPECT_TRUE(last);
  EXPECT_EQ(text, "c");
}

struct ValueCase {
  const char* text;
  const char* name;
  const char* value;
};

TEST(SdpSetAttribute, NameAndValueForms) {
  // Only the first colon divides name from value: later ones belong to the value, so "a::b" gives
  // "a" and ":b". Either side may be empty and the attribute is still stored.
  const ValueCase cases[] = {
      {"rtcp-fb:96 nack", "rtcp-fb", "96 nack"},
      {"fmtp:96 a=1:b=2", "fmtp", "96 a=1:b=2"},
      {"a::b", "a", ":b"},
      {":", "", ""},
      {"x:", "x", ""},
      {":y", "", "y"},
  };
  for (const ValueCase& c : cases) {
    SdpAttributes attributes;
    attributes.setAttribute(c.text);
    ASSERT_EQ(attributes.valueAttributes().size(), 1u) << c.text;
    EXPECT_STREQ(attributes.valueAttributes()[0]->name, c.name) << c.text;
    EXPECT_STREQ(attributes.valueAttributes()[0]->value, c.value) << c.text;
  }
}

TEST(SdpSetAttribute, DirectionWordsAndDroppedWords) {
  SdpAttributes attributes;
  // A text without a colon is either a direction word, which sets a flag, or is dropped without a
  // report. In neither case is a value attribute added.
  for (const char* word : {"rtcp-mux", "SENDONLY", "", "sendonly"}) attributes.setAttribute(word);
  EXPECT_TRUE(attributes.isSendonly());
  EXPECT_FALSE(attributes.isRecvonly() || attributes.isSendrecv() || attributes.isInactive());
  EXPECT_TRUE(attributes.valueAttributes().empty());
  // The direction flags do not exclude each other: setting a further one leaves the earlier ones
  // on, and sendonly from above is still set at the end.
  attributes.setAttribute("recvonly");
  attributes.setAttribute("sendrecv");
  attributes.setAttribute("inactive");
  EXPECT_TRUE(attributes.isRecvonly() && attributes.isSendrecv() && attributes.isInactive() && attributes.isSendonly());
}

TEST(SdpSetAttribute, OversizeNameAndValueAreCutTo255) {
  SdpAttributes attributes;
  // The colon lies beyond the 255 characters that are kept of the name, yet the value is found.
  // The split therefore has to come before the cut.
  attributes.setAttribute(std::string(1000, 'n') + ":" + std::string(5000, 'v'));
  ASSERT_EQ(attributes.valueAttributes().size(), 1u);
  EXPECT_EQ(std::string(attributes.valueAttributes()[0]->name), std::string(255, 'n'));
  EXPECT_EQ(std::string(attributes.valueAttributes()[0]->value), std::string(255, 'v'));
}

// Holds the parts expected from one text; 0 in clock or channels stands for a part that was
// missing or could not be read.
struct RtpmapCase {
  const char* text;
  int payload;
  const char* name;
  int clock;
  int channels;
};

TEST(SdpAddAttribute, RtpmapForms) {
  // Text before "rtpmap:" and after the encoding is ignored, and a payload type that is not a
  // number reads as 0. That makes "rtpmap:x G729" look like payload type 0, the same as the
  // genuine PCMU row.
  const RtpmapCase cases[] = {
      {"rtpmap:0 PCMU/8000", 0, "PCMU", 8000, 0},
      {"rtpmap:97 ilbc/8000", 97, "ilbc", 8000, 0},
      {"rtpmap:113 SILK/16000/1", 113, "SILK", 16000, 1},
      {"xx rtpmap:96 H264/90000 extra", 96, "H264", 90000, 0},
      {"rtpmap:x G729", 0, "G729", 0, 0},
      {"rtpmap: ", 0, "", 0, 0},
  };
  for (const RtpmapCase& c : cases) {
    MediaAttributes attributes;
    // addAttribute changes the string it is given, so each row is copied into a variable first.
    std::string text = c.text;
    ASSERT_EQ(attributes.addAttribute(text), 0) << c.text;
    ASSERT_EQ(attributes.rtpmaps().size(), 1u) << c.text;
    const SdpRtpMap& rtpmap = *attributes.rtpmaps()[0];
    EXPECT_EQ(rtpmap.getPayloadType(), c.payload) << c.text;
    EXPECT_STREQ(rtpmap.getEncodingName(), c.name) << c.text;
    EXPECT_EQ(rtpmap.getClockRate(), c.clock) << c.text;
    EXPECT_EQ(rtpmap.getEncodingParameters(), c.channels) << c.text;
  }
}

TEST(SdpAddAttribute, RtpmapWithoutSpaceIsRefusedAndAddsNothing) {
  MediaAttributes attributes;
  // Without a space there is no encoding part. By the time this is noticed the prefix has been
  // removed, so a caller that wants to report or retry the text must keep its own copy.
  std::string text = "a=rtpmap:101";
  EXPECT_EQ(attributes.addAttribute(text), SdpExceptions::kRtpmapTooFewParts);
  EXPECT_EQ(text, "101");  // the caller's text is already cut
  EXPECT_TRUE(attributes.rtpmaps().empty());
  EXPECT_TRUE(attributes.valueAttributes().empty());
}

TEST(SdpAddAttribute, OtherTextsGoToSetAttribute) {
  // One text with a colon and one direction word: the first ends up as a value attribute, the
  // second as a flag, and neither as an rtpmap.
  MediaAttributes attributes;
  std::string fb = "rtcp-fb:0 nack";
  std::string word = "sendrecv";
  EXPECT_EQ(attributes.addAttribute(fb), 0);
  EXPECT_EQ(attributes.addAttribute(word), 0);
  EXPECT_TRUE(attributes.isSendrecv());
  ASSERT_EQ(attributes.valueAttributes().size(), 1u);
  EXPECT_TRUE(attributes.rtpmaps().empty());
}

TEST(SdpAddAttribute, OversizeEncodingNameIsCut) {
  MediaAttributes attributes;
  // The name is cut to 255 characters only after the text has been split, so the clock rate behind
  // the 4000 characters is still read.
  std::string text = "rtpmap:96 " + std::string(4000, 'E') + "/90000";
  ASSERT_EQ(attributes.addAttribute(text), 0);
  EXPECT_EQ(std::string(attributes.rtpmaps()[0]->getEncodingName()), std::string(255, 'E'));
  EXPECT_EQ(attributes.rtpmaps()[0]->getClockRate(), 90000);
}

MediaAttributes withRtpmap(const char* text) {
  MediaAttributes attributes;
  std::string copy = text;
  (void)attributes.addAttribute(copy);
  return attributes;
}

TEST(SdpCopying, MediaAttributesKeepTheirRtpmapsUnlessTheSourceHasSome) {
  // Assignment treats the parts differently. The source has no rtpmaps, so the target keeps its
  // PCMU entry, while flags and value attributes are taken from the source.
  MediaAttributes target = withRtpmap("rtpmap:0 PCMU/8000");
  MediaAttributes empty;
  empty.setSendonly(true);
  empty.setAttribute("a:b");
  target = empty;
  ASSERT_EQ(target.rtpmaps().size(), 1u);
  EXPECT_TRUE(target.isSendonly());
  EXPECT_EQ(target.valueAttributes().size(), 1u);

  MediaAttributes two = withRtpmap("rtpmap:8 PCMA/8000");
  std::string more = "rtpmap:18 G729/8000";
  (void)two.addAttribute(more);
  // Now the source has rtpmaps, and they replace the old list instead of being added to it: 8 and
  // 18 remain and 0 is gone. The value attribute "a:b" goes as well, because the source has none.
  target = two;
  ASSERT_EQ(target.rtpmaps().size(), 2u);
  EXPECT_EQ(target.rtpmaps()[0]->getPayloadType(), 8);
  EXPECT_TRUE(target.valueAttributes().empty());
}

TEST(SdpCopying, ConnectionWithMulticastKeepsItsOwnAddress) {
  SdpConnection source;
  source.setAddress("9.9.9.9");
  source.setAddressType(2);
  // Using multicast() gives the connection its multicast part; getMulticast stays null on one
  // where it was not used.
  source.multicast().address = "224.0.0.1";
  SdpConnection target;
  target.setAddress("1.1.1.1");
  // With a multicast part in the source, the plain address is not copied but the address type is,
  // so the target ends up with a mix of both objects.
  target = source;
  EXPECT_EQ(target.getAddress(), "1.1.1.1");
  EXPECT_EQ(target.getAddressType(), 2);
  ASSERT_NE(target.getMulticast(), nullptr);
  EXPECT_EQ(target.getMulticast()->address, "224.0.0.1");

  SdpConnection plain;
  plain.setAddress("2.2.2.2");
  // A source without a multicast part removes the target's and does copy the plain address.
  target = plain;
  EXPECT_EQ(target.getMulticast(), nullptr);
  EXPECT_EQ(target.getAddress(), "2.2.2.2");
}

TEST(SdpCopying, MediaOptionalPartsFollowTheSource) {
  SdpMedia source;
  source.setPort(7078);
  source.setConnection(SdpConnection());
  source.setMediaAttributes(withRtpmap("rtpmap:0 PCMU/8000"));
  SdpMedia target;
  target = source;
  ASSERT_NE(target.getConnection(), nullptr);
  ASSERT_NE(target.getMediaAttrib(), nullptr);
  // The attributes are copied and not shared, so a later change to one media cannot reach the
  // other.
  EXPECT_NE(target.getMediaAttrib(), source.getMediaAttrib());
  EXPECT_EQ(target.getPort(), 7078);

  // Parts that the source lacks are removed from the target, unlike the rtpmaps inside
  // MediaAttributes, which survive an empty source. The port goes back to -1, its value in a new
  // media.
  target = SdpMedia();
  EXPECT_EQ(target.getConnection(), nullptr);
  EXPECT_EQ(target.getMediaAttrib(), nullptr);
  EXPECT_EQ(target.getPort(), -1);
}

TEST(SdpCopying, EmptyFormatListsLeaveTheTargetsAlone) {
  SdpMedia emptied;
  // Leaves no format list at all, and an absent list is not copied. The copy stored by the session
  // therefore shows the "0" that a new media starts with.
  emptied.clearFormats();
  SdpSession session;
  session.addMedia(emptied);
  const SdpMedia& stored = *session.getMediaList().at(0);
  ASSERT_NE(stored.getFormats(), nullptr);
  EXPECT_EQ(*stored.getFormats(), std::vector<std::string>{"0"});
  EXPECT_EQ(*stored.getFormatNumbers(), std::vector<int>{0});

  SdpMedia words;
  words.clearFormats();
  words.addFormat(std::string("telephone-event"));
  SdpMedia target;
  // Once there is a text list to copy, the numbers follow the source too: it has none, so the
  // target loses its default 0 and getFormatNumbers returns null.
  target = words;
  EXPECT_EQ(*target.getFormats(), std::vector<std::string>{"telephone-event"});
  EXPECT_EQ(target.getFormatNumbers(), nullptr);
}

TEST(SdpCopying, ClearMediaEmptiesTheList) {
  SdpSession session;
  // Identical media are not merged; each call adds an entry.
  session.addMedia(SdpMedia());
  session.addMedia(SdpMedia());
  EXPECT_EQ(session.getMediaList().size(), 2u);
  session.clearMedia();
  EXPECT_TRUE(session.getMediaList().empty());
}

}  // namespace
