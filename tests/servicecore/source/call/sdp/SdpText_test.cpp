// The SDP text of the in-memory description, line by line, and the 1024-byte cut.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpBandwidth.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// Works for each part that writes itself to a stream through encode. SdpSession has an encode that
// returns the text, so the session tests call it directly.
template <class Part>
std::string textOf(const Part& part) {
  std::ostringstream out;
  part.encode(out);
  return out.str();
}

// A session whose origin and time texts are fixed, so that its text can be compared whole.
void fixClock(SdpSession& session) {
  session.setSessionId(1);
  session.setSessionVersion(2);
  // A new session already holds a start time taken from the clock; it has to go before the fixed
  // one is added, or the text would contain both.
  session.clearTimes();
  SdpTime time;
  time.setStart("0");
  session.addTime(time);
}

TEST(SdpSessionText, NewSessionIsEmptyUntilAnOriginFieldIsSet) {
  SdpSession session;
  // An untouched session encodes to an empty text, not to a skeleton with default values.
  EXPECT_EQ(session.encode(), "");
  session.setUserName("-");
  const std::string ntp = std::to_string(SdpNtpSeconds());
  const std::string text = session.encode();
  // Id, version and start come from the same clock; allow for a second boundary between them.
  if (text.find(ntp) == std::string::npos) GTEST_SKIP() << "clock ticked between the two reads";
  // The clock's value appears three times, as session ID, version and start time, while the end
  // time is 0.
  EXPECT_EQ(text, "v=0\r\no=- " + ntp + " " + ntp + " IN IP4 0.0.0.0\r\ns=-\r\nt=" + ntp + " 0\r\n");
}

TEST(SdpSessionText, ClearTimesMakesItEmptyUntilATimeIsAdded) {
  SdpSession session;
  session.setUserName("-");
  session.clearTimes();
  EXPECT_EQ(session.encode(), "");
  SdpTime time;
  time.setStart("0");
  session.addTime(time);
  EXPECT_EQ(session.encode().substr(0, 4), "v=0\r");
  // Clearing the times empties the text again, but setting an origin field afterwards is enough to
  // bring it back without a time. Either kind of call makes the session count as filled.
  session.clearTimes();
  session.setSessionVersion(7);
  EXPECT_NE(session.encode(), "");
}

TEST(SdpSessionText, WholeSessionWithMedia) {
  SdpSession session;
  fixClock(session);
  session.setAddress("10.0.0.1");
  session.setSessionName("VIZIDARE");
  session.setInformation("info");
  SdpConnection connection;
  connection.setAddress("10.0.0.2");
  session.setConnection(connection);

  SdpMedia audio;
  audio.setPort(7078);
  // A new media starts with format 0, so the list is cleared before the wanted formats are added.
  audio.clearFormats();
  audio.addFormat(0);
  audio.addFormat(8);
  audio.setConnection(connection);
  audio.setBandwidth(SdpBandwidth());
  MediaAttributes attributes;
  std::string pcmu = "rtpmap:0 PCMU/8000";
  std::string pcma = "rtpmap:8 PCMA/8000";
  ASSERT_EQ(attributes.addAttribute(pcmu), 0);
  ASSERT_EQ(attributes.addAttribute(pcma), 0);
  attributes.setSendrecv(true);
  attributes.setAttribute("rtcp-fb:0 nack");
  // The attributes are complete before they are handed over, as are the media's parts before
  // addMedia below, because both calls store copies.
  audio.setMediaAttributes(attributes);
  session.addMedia(audio);

  // The session's connection comes before the time line and the media's own one after its m= line.
  // Rtpmaps are written first among the attributes, then the direction, then the remaining values.
  // The bandwidth of AS:64 is what a new SdpBandwidth holds.
  EXPECT_EQ(session.encode(),
            "v=0\r\n"
            "o=- 1 2 IN IP4 10.0.0.1\r\n"
            "s=VIZIDARE\r\n"
            "i=info\r\n"
            "c=IN IP4 10.0.0.2\r\n"
            "t=0 0\r\n"
            "m=audio 7078 RTP/AVP 0 8\r\n"
            "c=IN IP4 10.0.0.2\r\n"
            "b=AS:64\r\n"
            "a=rtpmap:0 PCMU/8000\r\n"
            "a=rtpmap:8 PCMA/8000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:0 nack\r\n");
}

TEST(SdpSessionText, NegativeIdsAreWrittenUnsigned) {
  SdpSession session;
  fixClock(session);
  session.setSessionId(-1);
  // Written as an unsigned 32-bit number, -1 becomes 4294967295 (2^32 - 1); the stored value
  // itself stays -1.
  EXPECT_NE(session.encode().find("o=- 4294967295 2 "), std::string::npos);
  EXPECT_EQ(session.getSessionId(), -1);
}

TEST(SdpSessionText, LongDescriptionIsCutAt1023Characters) {
  SdpSession session;
  fixClock(session);
  SdpMedia media;
  media.setPort(9000);
  // Each format takes four characters with its space, so 400 of them need about 1600 and pass the
  // limit on their own.
  for (int i = 0; i < 400; ++i) media.addFormat(100 + i);
  session.addMedia(media);
  const std::string text = session.encode();
  // The limit of 1024 leaves room for 1023 characters. The start of the text is kept and the rest
  // is dropped, which may end it in the middle of a line.
  EXPECT_EQ(text.size(), SdpSession::kTextLimit - 1);
  EXPECT_EQ(text.substr(0, 4), "v=0\r");
}

TEST(SdpMediaText, PortsTransportAndInformation) {
  SdpMedia video;
  video.setMediaType(2);
  video.setPort(9000);
  // A port count of 2 is written behind the port as "/2"; 0, set further down, leaves it out.
  video.setNumberOfPorts(2);
  video.setInformation("cam");
  EXPECT_EQ(textOf(video), "m=video 9000/2 RTP/AVP 0\r\ni=cam\r\n");
  video.setNumberOfPorts(0);
  video.setTransport(2);
  EXPECT_EQ(textOf(video), "m=video 9000 UDP 0\r\ni=cam\r\n");
}

TEST(SdpMediaText, TransportDependsOnThePort) {
  // Each row sets the port, asks for a transport and states which one is in force afterwards.
  struct Case {
    int port;
    int request;
    int expected;
  };
  const Case cases[] = {
      {7079, 1, 1},  // odd port: RTP/AVP refused, the default stays
      {7079, 2, 2},   {80, 2, 1},    {70000, 2, 1}, {1024, 2, 2},
      {65535, 2, 2},  {7078, 3, 1},  {1023, 2, 1},
  };
  for (const Case& c : cases) {
    SdpMedia media;
    // The port has to be set first, since setTransport judges the request by the port it finds.
    // UDP (2) is taken from 1024 to 65535, so 1023 and 70000 leave the default 1, as does the
    // unknown request 3.
    media.setPort(c.port);
    media.setTransport(c.request);
    EXPECT_EQ(media.getTransport(), c.expected) << c.port << " " << c.request;
  }
  // Starting from UDP shows that a refused request keeps the current transport; it does not fall
  // back to the default.
  SdpMedia udp;
  udp.setPort(7079);
  udp.setTransport(2);
  udp.setTransport(1);
  EXPECT_EQ(udp.transportString(), "UDP");
}

TEST(SdpMediaText, MediaNames) {
  SdpMedia media;
  // An unknown number gives the name "unknown", and an unknown name gives the number 0. Names are
  // matched by case, so "Video" is not "video".
  media.setMediaType(7);
  EXPECT_EQ(media.getMediaName(), "unknown");
  media.setMediaName("video");
  EXPECT_EQ(media.getMediaType(), 2);
  media.setMediaName("Video");
  EXPECT_EQ(media.getMediaType(), 0);
  media.setMediaName("audio");
  EXPECT_EQ(media.getMediaType(), 1);
}

TEST(SdpMediaText, TextFormatsAddNumbersOnlyWhenNumeric) {
  SdpMedia media;
  media.clearFormats();
  // A cleared list is reported as null and not as an empty vector, so callers have to test the
  // pointer.
  EXPECT_EQ(media.getFormats(), nullptr);
  media.addFormat(std::string("96"));
  media.addFormat(std::string("telephone-event"));
  // Has 19 digits. The 15 that are read, 123456789012345, do not fit an int and narrow to
  // -2045911175 where int has 32 bits. The number list also has one entry fewer than the text
  // list, so positions in the two do not correspond.
  media.addFormat(std::string("1234567890123456789"));
  ASSERT_NE(media.getFormats(), nullptr);
  EXPECT_EQ(*media.getFormats(), (std::vector<std::string>{"96", "telephone-event", "1234567890123456789"}));
  // Only the first 15 characters are read as a number.
  EXPECT_EQ(*media.getFormatNumbers(), (std::vector<int>{96, static_cast<int>(123456789012345LL)}));
}

TEST(SdpConnectionText, PlainAndMulticast) {
  SdpConnection connection;
  connection.setAddress("1.2.3.4");
  EXPECT_EQ(textOf(connection), "c=IN IP4 1.2.3.4\r\n");
  connection.setAddressType(2);
  EXPECT_EQ(textOf(connection), "c=IN IP6 1.2.3.4\r\n");
  // An unknown address type is written as nothing, which leaves two spaces in a row.
  connection.setAddressType(9);
  EXPECT_EQ(textOf(connection), "c=IN  1.2.3.4\r\n");
  connection.setAddressType(1);
  connection.multicast().address = "224.2.1.1";
  connection.multicast().ttl = 127;
  EXPECT_EQ(textOf(connection), "c=IN IP4 224.2.1.1/127\r\n");
  connection.multicast().numberOfAddresses = 3;
  EXPECT_EQ(textOf(connection), "c=IN IP4 224.2.1.1/127/3\r\n");
}

TEST(SdpOtherLines, BandwidthAndKey) {
  SdpBandwidth bandwidth;
  EXPECT_EQ(textOf(bandwidth), "b=AS:64\r\n");
  bandwidth.modifier = 1;
  bandwidth.value = 128;
  EXPECT_EQ(textOf(bandwidth), "b=CT:128\r\n");
  // Methods 0 and 5 write no line at all, and method 4 writes its word without the key, although a
  // key is set in each row.
  const std::pair<int, const char*> keys[] = {
      {0, ""}, {1, "k=clear:K\r\n"}, {2, "k=base64:K\r\n"}, {3, "k=uri:K\r\n"}, {4, "k=prompt\r\n"}, {5, ""}};
  for (const auto& [method, text] : keys) {
    SdpEncryptkey key;
    key.key = "K";
    key.method = method;
    EXPECT_EQ(textOf(key), text) << method;
  }
}

TEST(SdpAttributesText, OnlyTheFirstDirectionFlagIsWritten) {
  SdpAttributes attributes;
  // The flags are switched on from the last in rank to the first, so each step shows the new one
  // displacing the one before: recvonly, sendonly, sendrecv, inactive. The displaced flags stay
  // set but are not written.
  attributes.setInactive(true);
  EXPECT_EQ(textOf(attributes), "a=inactive\r\n");
  attributes.setSendrecv(true);
  EXPECT_EQ(textOf(attributes), "a=sendrecv\r\n");
  attributes.setSendonly(true);
  EXPECT_EQ(textOf(attributes), "a=sendonly\r\n");
  attributes.setRecvonly(true);
  // The colon is written even for an empty value, so the text reads back as the same attribute.
  attributes.setAttribute("x:");
  EXPECT_EQ(textOf(attributes), "a=recvonly\r\na=x:\r\n");
}

TEST(SdpAttributesText, RtpmapWithChannels) {
  SdpRtpMap rtpmap;
  rtpmap.setPayloadType(113);
  rtpmap.setEncodingName("SILK");
  rtpmap.setClockRate(16000);
  // Without encoding parameters the last part is left out together with its slash.
  EXPECT_EQ(textOf(rtpmap), "a=rtpmap:113 SILK/16000\r\n");
  rtpmap.setEncodingParameters(1);
  EXPECT_EQ(textOf(rtpmap), "a=rtpmap:113 SILK/16000/1\r\n");
}

}  // namespace
