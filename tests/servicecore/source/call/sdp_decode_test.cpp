// The peer's description read into a call: the answer picks the calling side's codecs, the offer
// fills the called side's list; addresses, ports, hold and the video decision on both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/call/QVcallsession.h"
#include "tests/servicecore/source/call/call_media_fixture.h"
#include "tests/servicecore/source/call/sdp_description_fixture.h"

namespace {

using SdpDecodeTest = CallMediaTest;

// One text per list entry, for example "8 PCMA/8000 nack", in the order of the list, so a
// comparison checks order as well as content. Video entries appear too, as they share
// m_RemoteAudioCodecs.
std::vector<std::string> CodecList(const QVcallsession& session) {
  std::vector<std::string> list;
  for (const SessionCodec& codec : session.m_RemoteAudioCodecs) {
    list.push_back(std::to_string(codec.mPayload) + " " + codec.mName + "/" + std::to_string(codec.mRate) +
                   (codec.mNack ? " nack" : ""));
  }
  return list;
}

struct AnswerAudioCase {
  const char* what;
  TestSdpMedia audio;
  // Needed beside the payloads because 0 is both PCMU's number and the value when nothing is
  // chosen: the row for 8 and 0 and the row for a refused line both expect 0 and 0.
  bool chosen;
  uint32_t remote;
  uint32_t local;
  bool nack;
};

TEST_F(SdpDecodeTest, TheAnswerPicksTheCallersAudioCodecByTheRulesOrder) {
  // Names are tried before numbers: in the AMR row 100 wins over the listed 18 and maps to this
  // side's 105. Among plain numbers a fixed order decides, so 8, 0 gives 0 and 18, 111 gives 111.
  // The name comparison is case-sensitive on this path; this side's own answers spell the name
  // ilbc. 300 lies outside 0 to 127, so its name is dropped and the listed 8 is used. An rtcp-fb
  // line counts for the payload it names, while the plain rtcp attribute turns nack on without
  // naming one.
  const AnswerAudioCase cases[] = {
      {"ilbc by name first", {1, 7078, {102, 0, 8}, {"rtpmap:102 ilbc/8000"}}, true, 102, 97, false},
      {"AMR by name", {1, 7078, {100, 18}, {"rtpmap:100 AMR/8000"}}, true, 100, 105, false},
      {"listed 8 and 0: the rules' order", {1, 7078, {8, 0}, {}}, true, 0, 0, false},
      {"listed 18 and 111", {1, 7078, {18, 111}, {"rtcp-fb:111 nack"}}, true, 111, 111, true},
      {"nack of another payload", {1, 7078, {0}, {"rtcp-fb:111 nack"}}, true, 0, 0, false},
      {"an rtcp attribute is nack for all", {1, 7078, {113}, {"rtcp:7079"}}, true, 113, 113, true},
      {"only 122", {1, 7078, {122}, {}}, true, 122, 122, false},
      {"iLBC with a capital L is not ilbc", {1, 7078, {102}, {"rtpmap:102 iLBC/8000"}}, false, 0, 0, false},
      {"a name on a payload RTP cannot carry", {1, 7078, {300, 8}, {"rtpmap:300 ilbc/8000"}}, true, 8, 8, false},
      {"a refused audio line names nothing", {1, 0, {96}, {"rtpmap:96 AMR/8000"}}, false, 0, 0, false},
  };
  int n = 0;
  for (const AnswerAudioCase& c : cases) {
    QVcallsession* call = AddCall("out" + std::to_string(n++), 1, -1, -1, false, true);
    ASSERT_NE(call, nullptr);
    const auto answer = TestSdp("10.0.0.9", {c.audio});
    ASSERT_TRUE(machine_->DecodeSdpToSession(*answer, call)) << c.what;
    EXPECT_EQ(call->HaveAudio(), c.chosen) << c.what;
    EXPECT_EQ(call->m_RemoteAudioPayload, c.remote) << c.what;
    EXPECT_EQ(call->m_AudioCodecPayload, c.local) << c.what;
    EXPECT_EQ(call->m_AudioNack, c.nack) << c.what;
    EXPECT_TRUE(call->m_RemoteAudioCodecs.empty()) << c.what;  // the calling side collects nothing
  }
}

struct AnswerVideoCase {
  const char* what;
  bool h264;
  bool vp8;
  TestSdpMedia video;
  uint32_t remote;
  uint32_t local;
  int64_t callType;
};

TEST_F(SdpDecodeTest, TheAnswerPicksTheVideoCodecAndCanTurnTheCallIntoVoice) {
  // 98 and 100 differ from this side's 96 and 120, so a mix-up of remote and local numbers would
  // show. Only 100 carries nack.
  const TestSdpMedia both{2, 9078, {98, 100}, {"rtpmap:98 H264/90000", "rtpmap:100 VP8/90000", "rtcp-fb:100 nack"}};
  // VP8 is preferred when both switches are on. Port 0 leaves no codec, while inactive still
  // settles on 120; either way the call type goes from 1 to 0, voice.
  const AnswerVideoCase cases[] = {
      {"VP8 wins over H264", true, true, both, 100, 120, 1},
      {"H264 when VP8 is off", true, false, both, 98, 96, 1},
      {"refused with port 0", true, true, {2, 0, {120}, {"rtpmap:120 VP8/90000"}}, 0, 0, 0},
      {"inactive", true, true, {2, 9078, {120}, {"rtpmap:120 VP8/90000", "inactive"}}, 120, 120, 0},
  };
  int n = 0;
  for (const AnswerVideoCase& c : cases) {
    QVcallsession* call = AddCall("v" + std::to_string(n++), 1, 2, -1, true, true);
    ASSERT_NE(call, nullptr);
    call->m_HasX264 = c.h264;
    call->m_HasVP8 = c.vp8;
    const auto answer = TestSdp("10.0.0.9", {{1, 7078, {0}, {"sendrecv"}}, c.video});
    machine_->DecodeSdpToSession(*answer, call);
    EXPECT_EQ(call->m_RemoteVideoPayload, c.remote) << c.what;
    EXPECT_EQ(call->m_VideoCodecPayload, c.local) << c.what;
    EXPECT_EQ(call->m_VideoNack, c.remote == 100) << c.what;
    EXPECT_EQ(call->m_CallType, c.callType) << c.what;
  }

  // Missing is not the same as refused: an answer without a video line leaves the call type at 1,
  // unlike port 0 above.
  QVcallsession* voiceAnswer = AddCall("v-none", 1, 2, -1, true, true);
  machine_->DecodeSdpToSession(*TestSdp("10.0.0.9", {{1, 7078, {0}, {}}}), voiceAnswer);
  EXPECT_EQ(voiceAnswer->m_CallType, 1);  // no video line: left as it was
  EXPECT_TRUE(voiceAnswer->m_RemoteVideoPayloads.empty());
}

struct HoldCase {
  const char* what;
  const char* sessionAddress;
  TestSdpMedia audio;
  TestSdpMedia video;
  uint32_t hold;
  const char* audioIp;
  const char* videoIp;
};

TEST_F(SdpDecodeTest, AddressesPortsAndHold) {
  const HoldCase cases[] = {
      {"held address, audio sendrecv", "0.0.0.0", {1, 7078, {0}, {"sendrecv"}}, {2, 9078, {120}, {}}, 0,
       "0.0.0.0", "0.0.0.0"},
      {"sendonly", "10.0.0.9", {1, 7078, {0}, {"sendonly"}}, {2, 9078, {120}, {}}, 1, "10.0.0.9", "10.0.0.9"},
      {"inactive", "10.0.0.9", {1, 7078, {0}, {"inactive"}}, {2, 9078, {120}, {}}, 1, "10.0.0.9", "10.0.0.9"},
      {"video's own address", "10.0.0.9", {1, 7078, {0}, {}}, {2, 9078, {120}, {}, "10.0.0.7"}, 0, "10.0.0.9",
       "10.0.0.7"},
      {"video's 0.0.0.0 is not taken", "10.0.0.9", {1, 7078, {0}, {}}, {2, 9078, {120}, {}, "0.0.0.0"}, 0,
       "10.0.0.9", "10.0.0.9"},
      {"only the audio line has an address", "", {1, 7078, {0}, {}, "10.0.0.8"}, {2, 9078, {120}, {}}, 0,
       "10.0.0.8", "10.0.0.8"},
  };
  int n = 0;
  for (const HoldCase& c : cases) {
    QVcallsession* call = AddCall("h" + std::to_string(n++), 1, 2, -1, true, true);
    machine_->DecodeSdpToSession(*TestSdp(c.sessionAddress, {c.audio, c.video}), call);
    EXPECT_EQ(call->m_RemoteHold, c.hold) << c.what;
    EXPECT_EQ(call->m_RemoteAudioIP, c.audioIp) << c.what;
    EXPECT_EQ(call->m_RemoteVideoIP, c.videoIp) << c.what;
    EXPECT_EQ(call->m_RemoteAudioPort, 7078) << c.what;
    EXPECT_EQ(call->m_RemoteVideoPort, 9078) << c.what;
  }

  QVcallsession* call = AddCall("h-none", 1);
  // Set beforehand, so that an untouched field can be told from one that decoding cleared to 0.
  call->m_RemoteHold = 1;
  machine_->DecodeSdpToSession(*TestSdp("", {{2, 70000 + 9078, {120, 96}, {}}}), call);
  EXPECT_EQ(call->m_RemoteHold, 1u);  // neither an address nor an audio line
  // The port is kept in 16 bits: 70000 + 9078 is 79078, and 79078 - 65536 leaves 13542.
  EXPECT_EQ(call->m_RemoteVideoPort, static_cast<uint16_t>(70000 + 9078));
  EXPECT_EQ(call->m_RemoteVideoPayloads, (std::vector<uint32_t>{120, 96}));
  EXPECT_FALSE(machine_->DecodeSdpToSession(*TestSdp("", {}), nullptr));
}

TEST_F(SdpDecodeTest, TheOfferFillsTheCalledSidesCodecList) {
  QVcallsession* call = AddCall("in1", 1);
  const auto offer = TestSdp(
      "10.0.0.9", {{1, 7078, {0, 8, 96}, {"rtpmap:96 opus/48000", "rtcp-fb:8 nack"}},
                   {2, 9078, {120, 96, 97}, {"rtpmap:97 H264/90000", "rtcp-fb:97 nack", "rtpmap:500 VP8/90000"}}});
  machine_->DecodeSdpToSession(*offer, call);
  // Within each media section the formats named by an rtpmap come first, then the known numbers
  // without one: 96, then 0 and 8; 97, then 120. A payload number is entered once across both
  // sections, so the video 96 adds nothing here, though m_RemoteVideoPayloads still keeps it.
  EXPECT_EQ(CodecList(*call), (std::vector<std::string>{"96 opus/48000", "0 PCMU/8000", "8 PCMA/8000 nack",
                                                        "97 H264/90000 nack", "120 VP8/90000"}))
      << "video entries follow the audio ones; 96 was taken by audio, 500 is no RTP payload";
  EXPECT_TRUE(call->HaveAudio());
  EXPECT_TRUE(call->HaveVideo());
  EXPECT_EQ(call->m_RemoteVideoPayloads, (std::vector<uint32_t>{120, 96, 97}));

  QVcallsession* mapped = AddCall("in2", 1);
  // Format 0 has an rtpmap and is also a known number, yet it must appear once. 18 has none and
  // gets G729/8000 by its number.
  machine_->DecodeSdpToSession(*TestSdp("10.0.0.9", {{1, 7078, {0, 18}, {"rtpmap:0 PCMU/8000"}}}), mapped);
  EXPECT_EQ(CodecList(*mapped), (std::vector<std::string>{"0 PCMU/8000", "18 G729/8000"}));
  EXPECT_FALSE(mapped->HaveVideo());
}

TEST_F(SdpDecodeTest, ARefusedVideoOfferLeavesTheCallWithoutVideo) {
  QVcallsession* call = AddCall("in3", 1);
  // Starts as true so that the test can see decoding clear it.
  call->m_HaveVideo = true;
  machine_->DecodeSdpToSession(*TestSdp("10.0.0.9", {{1, 7078, {0}, {}}, {2, 0, {120, 96}, {"rtpmap:120 VP8/90000"}}}),
                               call);
  EXPECT_FALSE(call->HaveVideo());
  EXPECT_EQ(CodecList(*call), (std::vector<std::string>{"0 PCMU/8000"}));
  EXPECT_EQ(call->m_RemoteVideoPayloads, (std::vector<uint32_t>{120, 96}));
}

TEST_F(SdpDecodeTest, VideoDirectionOfASwitchGoesToTheSidesField) {
  QVcallsession* caller = AddCall("out-s", 1, 2, -1, true, true);
  QVcallsession* called = AddCall("in-s", 1, 2, -1, true);
  const struct {
    const char* what;
    std::vector<TestSdpMedia> media;
    int32_t type;
  } cases[] = {
      {"no video line", {{1, 7078, {0}, {}}}, 0},
      {"video", {{1, 7078, {0}, {}}, {2, 9078, {120}, {"sendrecv"}}}, 1},
      {"video inactive", {{1, 7078, {0}, {}}, {2, 9078, {120}, {"inactive"}}}, 0},
      {"video port 0", {{1, 7078, {0}, {}}, {2, 0, {120}, {}}}, 0},
  };
  for (const auto& c : cases) {
    const auto sdp = TestSdp("10.0.0.9", c.media);
    // The two sessions are reused for all rows; -1 is neither voice (0) nor video (1), so a value
    // left from an earlier row cannot pass.
    caller->m_SwitchResponseType = called->m_SwitchRequestType = -1;
    ASSERT_TRUE(machine_->DecodeSdpVideoDirection(*sdp, caller));
    ASSERT_TRUE(machine_->DecodeSdpVideoDirection(*sdp, called));
    EXPECT_EQ(caller->m_SwitchResponseType, c.type) << c.what;
    EXPECT_EQ(called->m_SwitchRequestType, c.type) << c.what;
    EXPECT_EQ(caller->m_SwitchRequestType, -1) << c.what;
  }
  EXPECT_FALSE(machine_->DecodeSdpVideoDirection(*TestSdp("", {}), nullptr));
}

struct HostileCase {
  const char* what;
  TestSdpMedia audio;
  bool answered;
  uint32_t audioCodec;  // when answered
};

TEST_F(SdpDecodeTest, HostileOffersAreRefusedCleanly) {
  TestSdpMedia crowded{1, 7078, {0}, {}};
  // 3000 different names for the same payload 99, which the m= line does not list; the usable
  // format is 0.
  for (int i = 0; i < 3000; ++i) crowded.attributes.push_back("rtpmap:99 X" + std::to_string(i) + "/8000");
  // The numbers -1, 128 and 4096 lie outside 0 to 127, and 127 itself names no known codec. In the
  // next two rows the rtpmap for 0 is unusable or carries another name, and the number alone must
  // not bring PCMU back. The last row must still be answered, with PCMU.
  const HostileCase cases[] = {
      {"payload numbers RTP cannot carry",
       {1, 7078, {127}, {"rtpmap:-1 PCMU/8000", "rtpmap:128 G729/8000", "rtpmap:4096 ilbc/8000"}},
       false,
       0},
      {"a clock rate of 0 names no codec", {1, 7078, {0}, {"rtpmap:0 PCMU/0"}}, false, 0},
      {"a name cut to 255 characters is not PCMU", {1, 7078, {0}, {"rtpmap:0 PCMU" + std::string(300, 'x') + "/8000"}},
       false, 0},
      {"thousands of unknown codecs before a known one", crowded, true, 0},
  };
  int n = 0;
  for (const HostileCase& c : cases) {
    const auto offer = TestSdp("10.0.0.9", {c.audio, {2, 9078, {-5, 120000}, {"rtpmap:-7 VP8/90000"}}});
    QVcallsession* called = AddCall("hostile-in" + std::to_string(n), 1);
    called->m_LocalAudioPort = 7078;
    ASSERT_TRUE(machine_->DecodeSdpToSession(*offer, called)) << c.what;
    for (const SessionCodec& codec : called->m_RemoteAudioCodecs) {
      EXPECT_TRUE(codec.mPayload >= 0 && codec.mPayload <= 127) << c.what;
    }
    EXPECT_FALSE(called->HaveVideo()) << c.what;
    SdpSession answer;
    // The mask asks for video though none was taken; the row with plain format 0 must be answered
    // all the same.
    EXPECT_EQ(machine_->BuilderSdpResponse(answer, 0x11, *called), c.answered) << c.what;
    if (c.answered) {
      EXPECT_EQ(called->m_AudioCodecPayload, c.audioCodec) << c.what;
    }

    QVcallsession* caller = AddCall("hostile-out" + std::to_string(n++), 1, 2, -1, true, true);
    ASSERT_TRUE(machine_->DecodeSdpToSession(*offer, caller)) << c.what;
    // Compared as unsigned, so a -1 that got through would count as 4294967295 and fail.
    EXPECT_LE(caller->m_RemoteAudioPayload, 127u) << c.what;
    EXPECT_EQ(caller->m_VideoCodecPayload, 0u) << c.what;
  }
}

}  // namespace
