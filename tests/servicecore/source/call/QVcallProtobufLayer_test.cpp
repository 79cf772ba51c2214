// Session descriptions to the structured record that call events carry, and back.

#include "servicecore/source/call/QVcallProtobufLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// Sets the address only; network and address type keep their defaults, which encode as "IN IP4".
SdpConnection connectionTo(const char* address) {
  SdpConnection connection;
  connection.setAddress(address);
  return connection;
}

// Builds a section whose format and rtcp-fb line both follow from the rtpmap: "rtpmap:96
// H264/90000" gives format 96 and "rtcp-fb:96 nack". With a null connection the section has none
// of its own and depends on the session's.
SdpMedia mediaOf(const char* name, int port, const char* rtpmap, const char* connection = nullptr) {
  SdpMedia media;
  media.setMediaName(name);
  media.setPort(port);
  // A fresh media already holds format "0", which would otherwise be offered beside the real one.
  media.clearFormats();
  MediaAttributes attributes;
  std::string text = rtpmap;
  EXPECT_EQ(attributes.addAttribute(text), 0);
  // at(0) throws when the text did not parse as an rtpmap, so a bad argument stops the test here.
  media.addFormat(attributes.rtpmaps().at(0)->getPayloadType());
  attributes.setAttribute("rtcp-fb:" + std::to_string(attributes.rtpmaps().at(0)->getPayloadType()) + " nack");
  // Two directions are set at once so that the tests can see only one of them, recvonly, being
  // written.
  attributes.setRecvonly(true);
  attributes.setSendrecv(true);
  media.setMediaAttributes(attributes);
  if (connection != nullptr) media.setConnection(connectionTo(connection));
  return media;
}

// Origin, session connection and the sections' own connections get different addresses, so a value
// copied from the wrong place shows up in the comparison.
class SdpConversionTest : public ::testing::Test {
 protected:
  SdpConversionTest() {
    session_.setSessionId(11);
    session_.setSessionVersion(12);
    session_.setAddress("10.0.0.1");
    session_.setConnection(connectionTo("10.0.0.2"));
  }
  SdpSession session_;
  SessionDesProtocolInner record_;
};

TEST_F(SdpConversionTest, OutgoingRecordCarriesOriginConnectionsAndSections) {
  session_.addMedia(mediaOf("audio", 7078, "rtpmap:0 PCMU/8000", "10.0.0.3"));
  session_.addMedia(mediaOf("video", 9078, "rtpmap:96 H264/90000"));
  // Neither audio nor video: the conversion has to succeed with such a section present.
  session_.addMedia(mediaOf("text", 5000, "rtpmap:98 T140/1000"));
  ASSERT_EQ(QVcallProtobufLayer::SdpToProtobuf(&session_, &record_), 0);
  // Checks that all required protobuf fields are set, without which the record could not be
  // serialised properly.
  ASSERT_TRUE(record_.IsInitialized());
  EXPECT_EQ(record_.origin().sessionid(), 11u);
  EXPECT_EQ(record_.origin().sessionversion(), 12u);
  EXPECT_EQ(record_.origin().address(), "10.0.0.1");
  EXPECT_EQ(record_.connection().address(), "10.0.0.2");
  EXPECT_EQ(record_.audiomedia().media(), "audio");
  EXPECT_EQ(record_.audiomedia().port(), "7078");
  EXPECT_EQ(record_.audiomedia().title(), "audio");
  ASSERT_EQ(record_.audiomedia().formats_size(), 1);
  EXPECT_EQ(record_.audiomedia().formats(0).format(), "0");
  EXPECT_EQ(record_.audioconnection().address(), "10.0.0.3");
  // The video section has no connection of its own, and the session's is not copied into its
  // place.
  EXPECT_FALSE(record_.has_videoconnection());
  // rtpmaps, then name:value attributes, then the first direction only.
  ASSERT_EQ(record_.audioattrs_size(), 3);
  EXPECT_EQ(record_.audioattrs(0).name(), "rtpmap");
  EXPECT_EQ(record_.audioattrs(0).payloadtype(), 0);
  EXPECT_EQ(record_.audioattrs(0).encodingname(), "PCMU");
  EXPECT_EQ(record_.audioattrs(0).clockrate(), 8000u);
  EXPECT_EQ(record_.audioattrs(1).name(), "rtcp-fb");
  // The attribute text is split at its first colon, so "rtcp-fb:0 nack" becomes the name "rtcp-fb"
  // and the value "0 nack".
  EXPECT_EQ(record_.audioattrs(1).value(), "0 nack");
  EXPECT_EQ(record_.audioattrs(2).name(), "recvonly");
  EXPECT_FALSE(record_.audioattrs(2).has_value());
  EXPECT_EQ(record_.videomedia().port(), "9078");
  EXPECT_EQ(record_.videoattrs_size(), 3);
}

// The record has room for one audio section, so the second is folded into the first: its port
// replaces 7078, its format is appended, and the first connection stays because the second section
// brings none. The attributes add up to 3 + 3 = 6, which puts the second rtpmap at index 3.
TEST_F(SdpConversionTest, TwoAudioSectionsMergeIntoOne) {
  session_.addMedia(mediaOf("audio", 7078, "rtpmap:0 PCMU/8000", "10.0.0.3"));
  session_.addMedia(mediaOf("audio", 7080, "rtpmap:8 PCMA/8000"));
  ASSERT_EQ(QVcallProtobufLayer::SdpToProtobuf(&session_, &record_), 0);
  EXPECT_EQ(record_.audiomedia().port(), "7080");
  EXPECT_EQ(record_.audiomedia().formats_size(), 2);
  EXPECT_EQ(record_.audioconnection().address(), "10.0.0.3");
  EXPECT_EQ(record_.audioattrs_size(), 6);
  EXPECT_EQ(record_.audioattrs(3).encodingname(), "PCMA");
}

TEST_F(SdpConversionTest, RefusedSessions) {
  SessionDesProtocolInner record;
  EXPECT_EQ(QVcallProtobufLayer::SdpToProtobuf(nullptr, &record), QVcallProtobufLayer::kSdpConversionFailed);
  EXPECT_EQ(QVcallProtobufLayer::SdpToProtobuf(&session_, nullptr), QVcallProtobufLayer::kSdpConversionFailed);
  // No audio section: the record could never be serialised.
  session_.addMedia(mediaOf("video", 9078, "rtpmap:96 H264/90000"));
  EXPECT_EQ(QVcallProtobufLayer::SdpToProtobuf(&session_, &record), QVcallProtobufLayer::kSdpConversionFailed);

  // A connection on the audio section does not make up for a missing one on the session.
  SdpSession perMediaOnly;
  perMediaOnly.addMedia(mediaOf("audio", 7078, "rtpmap:0 PCMU/8000", "10.0.0.3"));
  SessionDesProtocolInner other;
  EXPECT_EQ(QVcallProtobufLayer::SdpToProtobuf(&perMediaOnly, &other), QVcallProtobufLayer::kSdpConversionFailed);
  // The origin is filled in before the refusal, so a failed conversion leaves a partly written
  // record that must not be used.
  EXPECT_TRUE(other.has_origin());
}

TEST_F(SdpConversionTest, ReceivedDescriptionReadsWithTheFixedDefaults) {
  session_.addMedia(mediaOf("audio", 7078, "rtpmap:0 PCMU/8000"));
  session_.addMedia(mediaOf("video", 9078, "rtpmap:96 H264/90000", "10.0.0.4"));
  ASSERT_EQ(QVcallProtobufLayer::SdpToProtobuf(&session_, &record_), 0);
  SdpSession received;
  ASSERT_EQ(QVcallProtobufLayer::ProtobufToSdp(record_, &received), 0);
  // Within a section the encoder writes rtpmap, direction and then the value attributes, so
  // recvonly moves ahead of rtcp-fb although the record holds them the other way round. The title
  // lines come from the record, where they equal the media names.
  EXPECT_EQ(received.encode(),
            "v=0\r\n"
            "o=- 11 12 IN IP4 10.0.0.1\r\n"
            "s=callroutegw\r\n"
            "c=IN IP4 10.0.0.2\r\n"
            "t=0 0\r\n"
            "m=audio 7078 RTP/AVP 0\r\n"
            "i=audio\r\n"
            "a=rtpmap:0 PCMU/8000\r\n"
            "a=recvonly\r\n"
            "a=rtcp-fb:0 nack\r\n"
            "m=video 9078 RTP/AVP 96\r\n"
            "i=video\r\n"
            "c=IN IP4 10.0.0.4\r\n"
            "a=rtpmap:96 H264/90000\r\n"
            "a=recvonly\r\n"
            "a=rtcp-fb:96 nack\r\n");
}

TEST_F(SdpConversionTest, ReceivedOddities) {
  SessionDesProtocolInner in;
  in.mutable_origin()->set_sessionid(1);
  in.mutable_origin()->set_sessionversion(1);
  in.mutable_origin()->set_address("a");
  in.mutable_audiomedia()->set_media("audio");
  // A port that is not a number does not fail the conversion; it is read as 0.
  in.mutable_audiomedia()->set_port("abc");
  in.mutable_audiomedia()->set_title("T");
  // This attribute is dropped without an error, and reading goes on with the next one.
  MediaAttrInner* refused = in.add_audioattrs();
  refused->set_name("x");
  refused->set_value("rtpmap:101");
  MediaAttrInner* kept = in.add_audioattrs();
  // A direction has no value; its name alone sets the flag on the section.
  kept->set_name("sendonly");
  in.mutable_videomedia()->set_media("video");
  in.mutable_videomedia()->set_port("9000");
  in.mutable_videomedia()->set_title("video");
  in.mutable_videoconnection()->set_networktype("IN");
  in.mutable_videoconnection()->set_addresstype("IP4");
  in.mutable_videoconnection()->set_address("10.9.9.9");

  SdpSession received;
  ASSERT_EQ(QVcallProtobufLayer::ProtobufToSdp(in, &received), 0);
  // A record without a session connection is accepted in this direction, although SdpToProtobuf
  // refuses to produce one.
  EXPECT_EQ(received.getConnection(), nullptr);
  const auto media = received.getMediaList();
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0]->getPort(), 0);
  EXPECT_EQ(media[0]->getInformation(), "T");
  // A section without formats is stored by addMedia with the fresh media's format "0".
  ASSERT_NE(media[0]->getFormats(), nullptr);
  EXPECT_EQ(*media[0]->getFormats(), std::vector<std::string>{"0"});
  EXPECT_EQ(media[0]->getConnection(), nullptr);
  ASSERT_NE(media[0]->getMediaAttrib(), nullptr);
  EXPECT_TRUE(media[0]->getMediaAttrib()->isSendonly());
  EXPECT_TRUE(media[0]->getMediaAttrib()->valueAttributes().empty());
  ASSERT_NE(media[1]->getConnection(), nullptr);
  EXPECT_EQ(media[1]->getConnection()->getAddress(), "10.9.9.9");
  // The record was given no transport for the section, so this is the default.
  EXPECT_EQ(media[1]->transportString(), "RTP/AVP");
}

}  // namespace
