// Offer and answer between two calls of this system, each description carried the way the link
// carries it (inside the invite and the 200 OK, as pushes): both sides must end on the same
// codecs, or the answer must fail where nothing is shared.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/servicecore/source/call/call_media_fixture.h"

namespace {

// Switch changes of one side, applied to its session before any description is built.
struct SideSwitches {
  // The defaults allow every codec here but AMR, so a row that needs AMR has to switch it on for
  // each side that is to take it.
  bool silk16 = true;
  bool silk8 = true;
  bool ilbc = true;
  bool g729 = true;
  bool pcmu = true;
  bool pcma = true;
  bool amr = false;
  bool vp8 = true;
  bool h264 = true;
  bool audioNack = true;

  void applyTo(QVcallsession& session) const {
    // Overwrites what the session took over when it was created, so these switches count whatever
    // the machine's are.
    session.m_HasSILK16K = silk16;
    session.m_HasSILK8K = silk8;
    session.m_HasILBC = ilbc;
    session.m_HasG729 = g729;
    session.m_HasG711 = pcmu;
    session.m_HasPCMA = pcma;
    session.m_HasAMR = amr;
    session.m_HasVP8 = vp8;
    session.m_HasX264 = h264;
    session.m_bAUDIO_RTCP_NACK = audioNack;
  }
};

// Turns SILK and G729 off in any case; video and NACK keep their defaults. AudioOnly(false, false,
// true, false) thus leaves iLBC as the one audio codec.
SideSwitches AudioOnly(bool pcmu, bool pcma, bool ilbc, bool amr) {
  SideSwitches side;
  side.silk16 = side.silk8 = side.g729 = false;
  side.pcmu = pcmu;
  side.pcma = pcma;
  side.ilbc = ilbc;
  side.amr = amr;
  return side;
}

// kFixture leaves the fixture's own codec list in place. Both calls live in one machine_, so the
// engine is the same for either side.
enum class Engine { kFull, kFixture, kWithoutSilkAndIlbc };

struct NegotiationCase {
  const char* what;
  Engine engine;
  SideSwitches caller;
  SideSwitches called;
  bool video;
  // When false, the test ends once the builder has failed, and the columns after it are not
  // checked.
  bool answered;
  uint32_t audio;     // the local audio payload both sides end on
  uint32_t videoCodec;  // the local video payload both sides end on (0: none)
  int64_t callType;   // the calling side's call type after the answer
  bool audioNack;
};

// The side is taken as a copy and returned, so calls can be nested to change several switches, as
// the G729 row does for both SILK rates.
SideSwitches With(SideSwitches side, bool SideSwitches::*flag, bool on) {
  side.*flag = on;
  return side;
}

// The answering side's order decides: with SILK off there, 97 stands before 18 in the offer but 18
// is chosen. For video, a called side with both codecs off refuses the line, the answer succeeds
// and the call becomes voice, type 0. If it still has VP8 on but the offer has H264 alone, the
// answer fails and the calling side's type stays 1.
const NegotiationCase kNegotiationCases[] = {
    {"defaults, voice", Engine::kFull, {}, {}, false, true, 113, 0, 0, true},
    {"defaults, video", Engine::kFull, {}, {}, true, true, 113, 120, 1, true},
    {"called side without SILK 16 kHz", Engine::kFull, {}, With({}, &SideSwitches::silk16, false), false, true,
     111, 0, 0, true},
    {"called side prefers G729 to the offer's earlier iLBC", Engine::kFull, {},
     With(With({}, &SideSwitches::silk16, false), &SideSwitches::silk8, false), false, true, 18, 0, 0, true},
    {"PCMA and PCMU offered: PCMU", Engine::kFull, AudioOnly(true, true, false, false), {}, false, true, 0, 0, 0,
     true},
    {"iLBC only", Engine::kFull, AudioOnly(false, false, true, false), {}, false, true, 97, 0, 0, true},
    {"AMR only, both willing", Engine::kFull, AudioOnly(false, false, false, true), With({}, &SideSwitches::amr, true),
     false, true, 105, 0, 0, true},
    {"AMR only, the called side not", Engine::kFull, AudioOnly(false, false, false, true), {}, false, false, 0, 0, 0,
     false},
    {"no audio NACK from the caller", Engine::kFull, With({}, &SideSwitches::audioNack, false), {}, false, true, 113,
     0, 0, false},
    {"engine of the fixture: G729", Engine::kFixture, {}, {}, false, true, 18, 0, 0, true},
    {"engine without SILK and iLBC", Engine::kWithoutSilkAndIlbc, {}, {}, false, true, 18, 0, 0, true},
    {"called side without VP8: H264", Engine::kFull, {}, With({}, &SideSwitches::vp8, false), true, true, 113, 96, 1,
     true},
    {"called side without video codecs: video refused, a voice call", Engine::kFull, {},
     With(With({}, &SideSwitches::vp8, false), &SideSwitches::h264, false), true, true, 113, 0, 0, true},
    {"no video codec in common: the answer fails", Engine::kFull, With({}, &SideSwitches::vp8, false),
     With({}, &SideSwitches::h264, false), true, false, 0, 0, 1, false},
};

class SdpNegotiationTest : public CallMediaTest, public ::testing::WithParamInterface<NegotiationCase> {
 protected:
  void UseEngine(Engine engine) {
    if (engine == Engine::kFull) UseAudioCodecs(FullAudioCodecs());
    if (engine == Engine::kWithoutSilkAndIlbc) {
      UseAudioCodecs({AudioCodec(0, "PCMU", 8000), AudioCodec(8, "PCMA", 8000), AudioCodec(18, "G729", 8000),
                      AudioCodec(105, "AMR", 8000), AudioCodec(106, "telephone-event", 8000)});
    }
  }
};

// The message as the peer receives it: encoded as this side's request, relayed by the service
// as a push (the same envelope without the client number), decoded by the peer's layer.
CallMsg Relay(const CallMsg& sent) {
  // Separate layers for sending and receiving, so that nothing but the encoded bytes gets from one
  // to the other.
  QVcallProtobufLayer out;
  EXPECT_EQ(out.EncodeCallEventProtobuf(41, sent), 0);
  MsgLiteInner envelope;
  EXPECT_EQ(ProtoFrameBuffer::decodeMessage(&envelope, out.m_ServiceMsg.data.data(),
                                            static_cast<int32_t>(out.m_ServiceMsg.data.size())),
            0);
  envelope.clear_clientno();
  ProtoFrameBuffer push;
  EXPECT_EQ(push.encodeMessage(&envelope), 0);
  QVcallProtobufLayer in;
  EXPECT_EQ(in.DecodeCallEventProtobuf(push.data(), push.length()), 0);
  return in.m_CallMsg;
}

// The offer goes from caller to called and the answer back; each is built from one session,
// relayed as bytes and decoded into the other. The order matters, as the answer draws on what
// decoding the offer left in the called session.
TEST_P(SdpNegotiationTest, BothSidesEndOnTheSameCodecs) {
  const NegotiationCase& c = GetParam();
  UseEngine(c.engine);
  machine_->setLocalIP("10.0.0.5");
  QVcallsession* caller = AddCall("out", 1, 2, -1, c.video, true);
  QVcallsession* called = AddCall("in", 3, 4);
  ASSERT_TRUE(caller && called);
  // Applied after AddCall, which creates the session with its own switches, and before
  // BuildOfferSdp, whose offer depends on them.
  c.caller.applyTo(*caller);
  c.called.applyTo(*called);
  // Four different ports, so that a side which stored its own port instead of the peer's would
  // fail: the caller must end with 9082 and 9084.
  caller->m_LocalAudioPort = 7078;
  caller->m_LocalVideoPort = 9078;
  called->m_LocalAudioPort = 9082;
  called->m_LocalVideoPort = 9084;

  CallMsg invite = caller->NewMsg(CallMsg_User_Invite);
  invite.m_CallType = caller->m_CallType;
  invite.m_pData = std::make_shared<SdpSession>();
  machine_->BuildOfferSdp(*invite.m_pData, c.video ? 0x11 : 0x1, *caller);
  const CallMsg offered = Relay(invite);
  ASSERT_EQ(offered.GetMsgID(), CallMsg_ProtoBuf_Invite);
  ASSERT_NE(offered.m_pData, nullptr) << "the invite carries its description";
  ASSERT_TRUE(machine_->DecodeSdpToSession(*offered.m_pData, called));
  EXPECT_EQ(called->HaveVideo(), c.video);
  EXPECT_EQ(called->m_RemoteAudioIP, "10.0.0.5");
  EXPECT_EQ(called->m_RemoteAudioPort, 7078);

  CallMsg ok = called->NewMsg(CallMsg_User_200OK);
  ok.m_pData = std::make_shared<SdpSession>();
  // The mask comes from what the called side read, not from c.video. With its video codecs
  // switched off it is still 0x11, and it is the builder that refuses the line.
  const bool answered = machine_->BuilderSdpResponse(*ok.m_pData, called->HaveVideo() ? 0x11 : 0x1, *called);
  ASSERT_EQ(answered, c.answered) << c.what;
  // There is nothing to relay after a failed answer; the assertion above has already confirmed
  // that the row expected this.
  if (!answered) return;
  const CallMsg answer = Relay(ok);
  ASSERT_EQ(answer.GetMsgID(), CallMsg_ProtoBuf_200OK);
  ASSERT_NE(answer.m_pData, nullptr) << "the 200 OK carries its description";
  ASSERT_TRUE(machine_->DecodeSdpToSession(*answer.m_pData, caller));

  EXPECT_EQ(called->m_AudioCodecPayload, c.audio) << c.what;
  EXPECT_EQ(caller->m_AudioCodecPayload, c.audio) << c.what;
  // Each side's remote number must be the other's local number, since that is the payload type the
  // peer expects in the packets.
  EXPECT_EQ(caller->m_RemoteAudioPayload, called->m_AudioCodecPayload) << c.what;
  EXPECT_EQ(called->m_RemoteAudioPayload, caller->m_AudioCodecPayload) << c.what;
  EXPECT_EQ(caller->m_AudioNack, c.audioNack) << c.what;
  EXPECT_EQ(called->m_AudioNack, c.audioNack) << c.what;
  EXPECT_EQ(called->m_VideoCodecPayload, c.videoCodec) << c.what;
  EXPECT_EQ(caller->m_VideoCodecPayload, c.videoCodec) << c.what;
  EXPECT_EQ(caller->m_CallType, c.callType) << c.what;
  EXPECT_EQ(caller->m_RemoteAudioPort, 9082) << c.what;
  // Without a video codec the video port is left unchecked, since a refused line carries port 0
  // instead of 9084.
  if (c.videoCodec != 0) {
    EXPECT_EQ(caller->m_RemoteVideoPort, 9084) << c.what;
    EXPECT_TRUE(caller->m_VideoNack && called->m_VideoNack) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SdpNegotiationTest, ::testing::ValuesIn(kNegotiationCases));

}  // namespace
