// The offer of a new call: the codecs the session switched on that the engine has, in this
// side's order, with telephone events, NACK lines and the video codecs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/servicecore/source/call/call_media_fixture.h"

namespace {

std::string MediaOf(const std::string& text) { return text.substr(text.find("m=")); }

class SdpOfferTest : public CallMediaTest {
 protected:
  // The media part of the offer (from its first m= line on).
  std::string OfferMedia(const QVcallsession& session, int mask) {
    SdpSession sdp;
    machine_->BuildOfferSdp(sdp, mask, session);
    const std::string text = sdp.encode();
    EXPECT_EQ(text.find("s=VIZIDARE\r\n"), text.find("s="));
    return text.substr(text.find("m="));
  }
};

constexpr const char* kFullVideo =
    "m=video 9078 RTP/AVP 120 96\r\n"
    "a=rtpmap:120 VP8/90000\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=sendrecv\r\n"
    "a=rtcp-fb:120 nack\r\n"
    "a=fmtp:96 profile-level-id=428014\r\n"
    "a=rtcp-fb:96 nack\r\n";

TEST_F(SdpOfferTest, DefaultOfferOnTheFullCodecList) {
  UseAudioCodecs(FullAudioCodecs());
  machine_->setLocalIP("10.0.0.5");
  machine_->setSelfSipNo("8001");
  QVcallsession* call = AddCall("c1", 1, 2, -1, true, true);
  call->m_LocalAudioPort = 7078;
  call->m_LocalVideoPort = 9078;
  SdpSession sdp;
  machine_->BuildOfferSdp(sdp, 0x11, *call);
  const std::string text = sdp.encode();
  EXPECT_EQ(text.substr(0, text.find("t=")), "v=0\r\no=8001 " + std::to_string(static_cast<uint32_t>(sdp.getSessionId())) +
                                                 " 0 IN IP4 10.0.0.5\r\ns=VIZIDARE\r\nc=IN IP4 10.0.0.5\r\n");
  EXPECT_EQ(text.substr(text.find("m=")),
            std::string("m=audio 7078 RTP/AVP 113 111 97 18 0 8 106\r\n"
                        "a=rtpmap:113 SILK/16000\r\n"
                        "a=rtpmap:111 SILK/8000\r\n"
                        "a=rtpmap:97 ILBC/8000\r\n"
                        "a=rtpmap:18 G729/8000\r\n"
                        "a=rtpmap:0 PCMU/8000\r\n"
                        "a=rtpmap:8 PCMA/8000\r\n"
                        "a=rtpmap:106 telephone-event/8000\r\n"
                        "a=sendrecv\r\n"
                        "a=rtcp-fb:113 nack\r\n"
                        "a=rtcp-fb:111 nack\r\n"
                        "a=rtcp-fb:97 nack\r\n"
                        "a=rtcp-fb:18 nack\r\n"
                        "a=rtcp-fb:0 nack\r\n"
                        "a=rtcp-fb:8 nack\r\n") +
                kFullVideo);

  call->m_HasAMR = true;
  call->m_HasSILK16K = false;
  const std::string amr = OfferMedia(*call, 0x1);
  EXPECT_EQ(amr.substr(0, amr.find("\r\n")), "m=audio 7078 RTP/AVP 111 97 18 0 8 105 106");
  EXPECT_NE(amr.find("a=rtpmap:8 PCMA/8000\r\na=rtpmap:105 AMR/8000\r\n"), std::string::npos);
  EXPECT_EQ(amr.substr(amr.size() - 20), "a=rtcp-fb:105 nack\r\n");
}

TEST_F(SdpOfferTest, OnlyWhatTheEngineHasAndSwitchesAndNackFollowTheSession) {
  // The fixture's engine has PCMU, G729 and telephone-event only.
  QVcallsession* call = AddCall("c2", 1, 2, -1, true, true);
  call->m_LocalAudioPort = 7078;
  call->m_LocalVideoPort = 9078;
  const std::string media = OfferMedia(*call, 0x11);
  EXPECT_EQ(media.substr(0, media.find("\r\n")), "m=audio 7078 RTP/AVP 18 0 106");
  EXPECT_NE(media.find(kFullVideo), std::string::npos);

  call->m_HasG729 = call->m_HasG711 = false;
  call->m_bVIDEO_RTCP_NACK = false;
  call->m_HasX264 = false;
  EXPECT_EQ(OfferMedia(*call, 0x11),
            "m=audio 7078 RTP/AVP 106\r\n"
            "a=rtpmap:106 telephone-event/8000\r\n"
            "a=sendrecv\r\n"
            "m=video 9078 RTP/AVP 120\r\n"
            "a=rtpmap:120 VP8/90000\r\n"
            "a=sendrecv\r\n");

  call->m_HasVP8 = false;
  EXPECT_EQ(OfferMedia(*call, 0x10), "m=video 9078 RTP/AVP 0\r\na=sendrecv\r\n");
}

TEST_F(SdpOfferTest, WithoutSilkAndIlbcTheEngineDecidesTheAudioLine) {
  UseAudioCodecs({AudioCodec(0, "PCMU", 8000), AudioCodec(8, "PCMA", 8000), AudioCodec(18, "G729", 8000),
                  AudioCodec(105, "AMR", 8000), AudioCodec(106, "telephone-event", 8000)});
  QVcallsession* call = AddCall("c3", 1, -1, -1, false, true);
  call->m_LocalAudioPort = 7078;
  const std::string media = OfferMedia(*call, 0x1);
  EXPECT_EQ(media.substr(0, media.find("\r\n")), "m=audio 7078 RTP/AVP 18 0 8 106");
}

TEST_F(SdpOfferTest, HeldPeerAndThePeersOwnPayloadNumbers) {
  machine_->setLocalIP("10.0.0.5");
  QVcallsession* call = AddCall("c4", 1, 2, -1, true, true);
  call->m_LocalAudioPort = 7078;
  call->m_LocalVideoPort = 9078;
  call->m_RemoteHold = 1;
  call->m_bAUDIO_RTCP_NACK = call->m_bVIDEO_RTCP_NACK = false;
  call->m_RemoteAudioCodecs = {{"telephone-event", 8000, 101, false}, {"H264", 90000, 98, false},
                               {"VP8", 0, 100, false}};  // a rate of 0 is no codec
  SdpSession sdp;
  machine_->BuildOfferSdp(sdp, 0x11, *call);
  const std::string text = sdp.encode();
  EXPECT_NE(text.find("o=- "), std::string::npos);  // no own number yet
  EXPECT_NE(text.find(" 0 IN IP4 10.0.0.5\r\ns=VIZIDARE\r\nc=IN IP4 0.0.0.0\r\n"), std::string::npos);
  EXPECT_EQ(MediaOf(text),
            "m=audio 7078 RTP/AVP 18 0 101\r\n"
            "a=rtpmap:18 G729/8000\r\n"
            "a=rtpmap:0 PCMU/8000\r\n"
            "a=rtpmap:101 telephone-event/8000\r\n"
            "a=sendrecv\r\n"
            "m=video 9078 RTP/AVP 120 98\r\n"
            "a=rtpmap:120 VP8/90000\r\n"
            "a=rtpmap:98 H264/90000\r\n"
            "a=sendrecv\r\n"
            "a=fmtp:98 profile-level-id=428014\r\n");
}

}  // namespace
