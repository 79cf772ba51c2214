#pragma once

#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpSession.h"

// A peer's description written compactly for the tests: media lines with their formats and
// attribute texts as they would follow "a=" ("rtpmap:102 iLBC/8000", "rtcp-fb:111 nack",
// "sendonly").
struct TestSdpMedia {
  int type;  // 1 audio, 2 video
  int port;
  std::vector<int> formats;
  std::vector<std::string> attributes;
  std::string connection{};  // the media's own c= address; none when empty
};

// sessionAddress: the session's c= address; none when empty.
std::unique_ptr<SdpSession> TestSdp(const std::string& sessionAddress, const std::vector<TestSdpMedia>& media);

// The description as it arrives: converted into the call-event record, serialised, parsed again
// and converted back (what the link does to every description).
std::unique_ptr<SdpSession> OverTheWire(const SdpSession& sdp);

// The text of the description from its first m= line on.
std::string MediaText(SdpSession& sdp);
