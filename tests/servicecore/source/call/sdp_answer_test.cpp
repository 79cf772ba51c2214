// The answers this side builds: to the offer of a new call (one shared codec each for audio and
// video, written back into the call), and to a switch re-offer; and the switch re-offer itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/servicecore/source/call/call_media_fixture.h"
#include "tests/servicecore/source/call/sdp_description_fixture.h"

namespace {

class SdpAnswerTest : public CallMediaTest {
 protected:
  // A called session that has read the offer, with its ports set.
  QVcallsession* Offered(const std::string& callId, const std::vector<TestSdpMedia>& offer) {
    QVcallsession* call = AddCall(callId, 1, 2);
    // The m= lines of the answer are built from these local ports, so they have to be in place
    // before BuilderSdpResponse runs.
    call->m_LocalAudioPort = 7078;
    call->m_LocalVideoPort = 9078;
    // EXPECT, not ASSERT: the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer. A failed read is reported and the call is handed back all
    // the same.
    EXPECT_TRUE(machine_->DecodeSdpToSession(*TestSdp("10.0.0.9", offer), call));
    return call;
  }
};

// The offer of this system with every codec, audio and video, NACK on.
const std::vector<TestSdpMedia> kOwnOffer = {
    {1, 7078, {113, 111, 97, 18, 0, 8, 106},
     {"rtpmap:113 SILK/16000", "rtpmap:111 SILK/8000", "rtpmap:97 ILBC/8000", "rtpmap:18 G729/8000",
      "rtpmap:0 PCMU/8000", "rtpmap:8 PCMA/8000", "rtpmap:106 telephone-event/8000", "sendrecv",
      "rtcp-fb:113 nack", "rtcp-fb:111 nack", "rtcp-fb:97 nack", "rtcp-fb:18 nack", "rtcp-fb:0 nack",
      "rtcp-fb:8 nack"}},
    {2, 9078, {120, 96},
     {"rtpmap:120 VP8/90000", "rtpmap:96 H264/90000", "sendrecv", "rtcp-fb:120 nack",
      "fmtp:96 profile-level-id=428014", "rtcp-fb:96 nack"}}};

TEST_F(SdpAnswerTest, DefaultAnswerToTheSystemsOwnOffer) {
  UseAudioCodecs(FullAudioCodecs());
  machine_->setLocalIP("10.0.0.5");
  QVcallsession* call = Offered("in1", kOwnOffer);
  call->m_RemoteHold = 1;  // an answer never holds
  SdpSession sdp;
  // In the mask 0x1 asks for audio and 0x10 for video, so 0x11 takes both; with 0x1 alone an
  // offered video line is refused.
  ASSERT_TRUE(machine_->BuilderSdpResponse(sdp, 0x11, *call));
  const std::string text = sdp.encode();
  EXPECT_NE(text.find("s=VIZIDARE\r\nc=IN IP4 10.0.0.5\r\n"), std::string::npos);
  // Of the seven audio formats offered, 113 and the telephone-event 106 remain, and of the two
  // video formats 120. Comparing the whole text also pins the order of the lines: rtpmap,
  // direction, rtcp-fb.
  EXPECT_EQ(MediaText(sdp),
            "m=audio 7078 RTP/AVP 113 106\r\n"
            "a=rtpmap:113 SILK/16000\r\n"
            "a=rtpmap:106 telephone-event/8000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:113 nack\r\n"
            "m=video 9078 RTP/AVP 120\r\n"
            "a=rtpmap:120 VP8/90000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:120 nack\r\n");
  EXPECT_EQ(call->m_RemoteAudioPayload, 113u);
  EXPECT_EQ(call->m_AudioCodecPayload, 113u);
  EXPECT_EQ(call->m_TelephoneEventPayload, 106u);
  EXPECT_EQ(call->m_RemoteVideoPayload, 120u);
  EXPECT_EQ(call->m_VideoCodecPayload, 120u);
  EXPECT_TRUE(call->m_AudioNack && call->m_VideoNack);
}

// One offer and the answer expected to it. When built is false, media is empty and both payloads
// are 0, which is also PCMU's number, so built and media are what tell a failure from a PCMU
// answer.
struct AnswerCase {
  const char* what;
  std::vector<TestSdpMedia> offer;
  int mask;
  bool built;
  const char* media;  // the answer from its first m= line
  uint32_t remoteAudio;
  uint32_t localAudio;
};

TEST_F(SdpAnswerTest, AnswerCases) {
  UseAudioCodecs(FullAudioCodecs());
  // The choice follows this side's order, not the offer's: formats 8, 0 give 0, and neither needs
  // an rtpmap to be recognised. A codec under a foreign number is matched by name: iLBC offered as
  // 102 is answered as 97 ilbc, leaving 102 in m_RemoteAudioPayload and 97 in m_AudioCodecPayload.
  // The audio parts have no nack line because their offers have none, while the H264 part is
  // expected to carry one though its offer does not list it.
  const AnswerCase cases[] = {
      {"PCMA before PCMU: this side's order",
       {{1, 7078, {8, 0}, {}}},
       0x1,
       true,
       "m=audio 7078 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n",
       0,
       0},
      {"iLBC under another payload number",
       {{1, 7078, {102}, {"rtpmap:102 iLBC/8000"}}},
       0x1,
       true,
       "m=audio 7078 RTP/AVP 97\r\na=rtpmap:97 ilbc/8000\r\na=sendrecv\r\n",
       102,
       97},
      {"H264 only",
       {{1, 7078, {0}, {}}, {2, 9078, {96}, {"rtpmap:96 H264/90000"}}},
       0x11,
       true,
       "m=audio 7078 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n"
       "m=video 9078 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=sendrecv\r\na=rtcp-fb:96 nack\r\n",
       0,
       0},
      {"video not taken: refused with port 0, the peer's formats in its order",
       {{1, 7078, {0}, {}}, {2, 9078, {96, 120}, {}}},
       0x1,
       true,
       "m=audio 7078 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\nm=video 0 RTP/AVP 96 120\r\n",
       0,
       0},
      {"no audio codec in common",
       {{1, 7078, {9}, {"rtpmap:9 G722/8000"}}},
       0x1,
       false,
       "",
       0,
       0},
  };
  int n = 0;
  for (const AnswerCase& c : cases) {
    // A fresh call for each row, under its own id, so that payloads chosen in one row cannot
    // satisfy the next.
    QVcallsession* call = Offered("in" + std::to_string(n++), c.offer);
    SdpSession sdp;
    EXPECT_EQ(machine_->BuilderSdpResponse(sdp, c.mask, *call), c.built) << c.what;
    EXPECT_EQ(MediaText(sdp), c.media) << c.what;
    EXPECT_EQ(call->m_RemoteAudioPayload, c.remoteAudio) << c.what;
    EXPECT_EQ(call->m_AudioCodecPayload, c.localAudio) << c.what;
  }
}

TEST_F(SdpAnswerTest, VideoSwitchesDecideTheVideoPart) {
  const std::vector<TestSdpMedia> h264Only = {{1, 7078, {0}, {}}, {2, 9078, {96}, {"rtpmap:96 H264/90000"}}};
  QVcallsession* vp8Only = Offered("in-vp8", h264Only);
  // VP8 stays on, so video is still attempted, but the offer has H264 alone: there is no shared
  // codec and the whole answer fails.
  vp8Only->m_HasX264 = false;
  SdpSession failed;
  EXPECT_FALSE(machine_->BuilderSdpResponse(failed, 0x11, *vp8Only));
  EXPECT_EQ(MediaText(failed), "m=audio 7078 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n")
      << "the audio built before the video failure stays";

  QVcallsession* noVideo = Offered("in-none", h264Only);
  // With both switches off the video line is refused with port 0 and the answer succeeds, unlike
  // the case above, where one codec was left on.
  noVideo->m_HasX264 = noVideo->m_HasVP8 = false;
  SdpSession refused;
  EXPECT_TRUE(machine_->BuilderSdpResponse(refused, 0x11, *noVideo));
  EXPECT_NE(MediaText(refused).find("m=video 0 RTP/AVP 96\r\n"), std::string::npos);
  EXPECT_EQ(noVideo->m_VideoCodecPayload, 0u);

  QVcallsession* nothing = AddCall("in-empty", 1);
  SdpSession empty;
  EXPECT_FALSE(machine_->BuilderSdpResponse(empty, 0x11, *nothing));
  EXPECT_EQ(empty.encode(), "") << "nothing is written";
}

TEST_F(SdpAnswerTest, OnlyACodecTheEngineHasIsChosen) {
  // The fixture's engine lacks SILK and PCMA: the peer still gets a call on what both have.
  QVcallsession* call = Offered("in-engine", {{1, 7078, {113, 8, 0, 101},
                                               {"rtpmap:113 SILK/16000", "rtpmap:101 telephone-event/8000"}}});
  SdpSession sdp;
  ASSERT_TRUE(machine_->BuilderSdpResponse(sdp, 0x1, *call));
  // 113 falls out with SILK and 8 with PCMA, which leaves 0. The telephone-event keeps the peer's
  // number 101 and is not renumbered to 106.
  EXPECT_EQ(MediaText(sdp),
            "m=audio 7078 RTP/AVP 0 101\r\n"
            "a=rtpmap:0 PCMU/8000\r\n"
            "a=rtpmap:101 telephone-event/8000\r\n"
            "a=sendrecv\r\n");
  EXPECT_EQ(call->m_AudioCodecPayload, 0u);
  EXPECT_EQ(call->m_TelephoneEventPayload, 101u);
}

TEST_F(SdpAnswerTest, SwitchesAreThoseOfTheCallsStart) {
  UseAudioCodecs(FullAudioCodecs());
  machine_->setCodecEnabled(kCallCodecSILK16K, false);
  QVcallsession* before = Offered("in-before", kOwnOffer);
  // Both switches are turned round after the call exists. Read live they would give 113; the state
  // the session kept from its start gives 111.
  machine_->setCodecEnabled(kCallCodecSILK16K, true);
  machine_->setCodecEnabled(kCallCodecSILK8K, false);
  SdpSession sdp;
  ASSERT_TRUE(machine_->BuilderSdpResponse(sdp, 0x1, *before));
  EXPECT_EQ(before->m_AudioCodecPayload, 111u);
}

class SdpSwitchTest : public SdpAnswerTest {
 protected:
  // A talking call that negotiated G729 (18) and VP8 (120), with NACK on both.
  QVcallsession* Talking(const std::string& callId, bool outgoing) {
    QVcallsession* call = AddCall(callId, 1, 2, -1, true, outgoing);
    call->m_LocalAudioPort = 7078;
    call->m_LocalVideoPort = 9078;
    // No description is decoded for these calls, so the result of a negotiation is written into
    // the session by hand.
    call->m_HaveAudio = true;
    call->m_RemoteAudioPayload = call->m_AudioCodecPayload = 18;
    call->m_RemoteVideoPayload = call->m_VideoCodecPayload = 120;
    call->m_AudioNack = true;
    return call;
  }
};

TEST_F(SdpSwitchTest, ReOfferBackToVoiceRefusesVideoButListsItsFormat) {
  QVcallsession* call = Talking("out1", true);
  SdpSession voice;
  // The second argument is the wanted call type, 0 for voice and 1 for video. For voice the video
  // section stays in place with port 0 and a=inactive, still naming the negotiated format 120.
  machine_->BuildSwitchMediaOfferSdp(voice, 0, *call);
  EXPECT_EQ(MediaText(voice),
            "m=audio 7078 RTP/AVP 18 106\r\n"
            "a=rtpmap:18 G729/8000\r\n"
            "a=rtpmap:106 telephone-event/8000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:18 nack\r\n"
            "m=video 0 RTP/AVP 120\r\n"
            "a=rtpmap:120 VP8/90000\r\n"
            "a=inactive\r\n"
            "a=rtcp-fb:120 nack\r\n");

  call->m_VideoCodecPayload = 96;
  call->m_RemoteHold = 1;
  SdpSession video;
  machine_->BuildSwitchMediaOfferSdp(video, 1, *call);
  const std::string text = video.encode();
  EXPECT_NE(text.find("c=IN IP4 0.0.0.0\r\n"), std::string::npos);
  EXPECT_NE(text.find("m=video 9078 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=sendrecv\r\n"
                      "a=fmtp:96 profile-level-id=428014\r\na=rtcp-fb:96 nack\r\n"),
            std::string::npos);

  call->m_VideoCodecPayload = 0;  // no video codec: the default format 0 alone
  SdpSession none;
  machine_->BuildSwitchMediaOfferSdp(none, 1, *call);
  // The two lines are searched as one piece, which proves that no rtpmap stands between them for
  // format 0.
  EXPECT_NE(MediaText(none).find("m=video 9078 RTP/AVP 0\r\na=sendrecv\r\n"), std::string::npos);
}

TEST_F(SdpSwitchTest, AnswerToAReOffer) {
  QVcallsession* called = Talking("in1", false);
  // Names and rates for the rtpmap lines come from this list, and VP8 sits in it too despite the
  // field's name. The values are name, rate, payload and nack.
  called->m_RemoteAudioCodecs = {{"G729", 8000, 18, true}, {"telephone-event", 8000, 101, false},
                                 {"VP8", 90000, 120, true}};
  called->m_TelephoneEventPayload = 101;
  SdpSession video;
  ASSERT_TRUE(machine_->BuilderTalkingSwitchCallMediaSdpResponse(video, 1, *called));
  EXPECT_EQ(MediaText(video),
            "m=audio 7078 RTP/AVP 18 101\r\n"
            "a=rtpmap:18 G729/8000\r\n"
            "a=rtpmap:101 telephone-event/8000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:18 nack\r\n"
            "m=video 9078 RTP/AVP 120\r\n"
            "a=rtpmap:120 VP8/90000\r\n"
            "a=sendrecv\r\n"
            "a=rtcp-fb:120 nack\r\n");

  // The calling side collected no codecs: the payload numbers alone.
  QVcallsession* caller = Talking("out2", true);
  SdpSession voice;
  ASSERT_TRUE(machine_->BuilderTalkingSwitchCallMediaSdpResponse(voice, 0, *caller));
  const std::string media = MediaText(voice);
  // With no list entry for 18 the name is empty and the rate 0, hence "18 /0". The nack line is
  // absent as well, although Talking sets m_AudioNack.
  EXPECT_EQ(media.substr(0, media.find("m=video")), "m=audio 7078 RTP/AVP 18\r\na=rtpmap:18 /0\r\na=sendrecv\r\n");
  EXPECT_NE(media.find("m=video 0 RTP/AVP 120\r\n"), std::string::npos);
  EXPECT_NE(media.find("a=inactive\r\n"), std::string::npos);

  QVcallsession* silent = AddCall("in-silent", 1);
  SdpSession nothing;
  EXPECT_FALSE(machine_->BuilderTalkingSwitchCallMediaSdpResponse(nothing, 1, *silent));
}

}  // namespace
