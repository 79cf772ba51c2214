/*
 * Builds SDP sessions from compact case data, passes them through the record conversion and cuts
 * out the media text for comparison. TestSdp creates what a test decodes, OverTheWire returns a
 * new session made from the serialised bytes, and MediaText reads back what a builder wrote.
 * Failed steps are reported through EXPECT, so a helper still returns its session after one.
 */
#include "tests/servicecore/source/call/sdp_description_fixture.h"

#include <gtest/gtest.h>

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"

std::unique_ptr<SdpSession> TestSdp(const std::string& sessionAddress, const std::vector<TestSdpMedia>& media) {
  auto sdp = std::make_unique<SdpSession>();
  sdp->setSessionVersion(0);
  if (!sessionAddress.empty()) {
    SdpConnection connection;
    connection.setAddress(sessionAddress);
    sdp->setConnection(connection);
  }
  for (const TestSdpMedia& line : media) {
    SdpMedia section;
    // Removes any formats a new SdpMedia starts with, so that the m= line lists just those of the
    // case.
    section.clearFormats();
    section.setMediaType(line.type);
    section.setPort(line.port);
    for (int format : line.formats) section.addFormat(format);
    MediaAttributes attributes;
    for (std::string text : line.attributes) EXPECT_EQ(attributes.addAttribute(text), 0) << text;
    section.setMediaAttributes(attributes);
    if (!line.connection.empty()) {
      SdpConnection connection;
      connection.setAddress(line.connection);
      section.setConnection(connection);
    }
    sdp->addMedia(section);
  }
  return sdp;
}

std::unique_ptr<SdpSession> OverTheWire(const SdpSession& sdp) {
  SessionDesProtocolInner record;
  EXPECT_EQ(QVcallProtobufLayer::SdpToProtobuf(&sdp, &record), 0);
  std::string bytes;
  EXPECT_TRUE(record.SerializeToString(&bytes));
  SessionDesProtocolInner received;
  EXPECT_TRUE(received.ParseFromString(bytes));
  auto arrived = std::make_unique<SdpSession>();
  EXPECT_EQ(QVcallProtobufLayer::ProtobufToSdp(received, arrived.get()), 0);
  return arrived;
}

std::string MediaText(SdpSession& sdp) {
  const std::string text = sdp.encode();
  const size_t at = text.find("m=");
  // A session without media gives an empty text, which is what the AnswerCases row with no shared
  // codec expects.
  return at == std::string::npos ? "" : text.substr(at);
}
