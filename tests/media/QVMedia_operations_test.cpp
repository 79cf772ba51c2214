// Operations of the media C API and its adapter, as the engine receives them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "media/QVMedia.h"
#include "media/QVMediaLayer.h"
#include "tests/media/media_fixture.h"

namespace {

using Lines = std::vector<std::string>;

int IgnoreSize(int, int, int) { return 0; }

// One key makes two engine calls, the telephone event first and the local tone second, both with
// the same number. Digits keep their value, * becomes 10 and # becomes 11, so '5' gives
// SendTelephoneEvent(2,5,...) and then PlayDtmfTone(5,...). 'A' is refused with a warning before
// either call.
TEST_F(MediaApiTest, DtmfKeysBecomeTelephoneEventsAndALocalTone) {
  InitEngines();
  EXPECT_EQ(QVMedia_send_dtmf(2, '5'), 0);
  EXPECT_EQ(QVMedia_send_dtmf(2, '*'), 0);
  EXPECT_EQ(QVMedia_send_dtmf(2, '#'), 0);
  EXPECT_EQ(
      engine_->calls(),
      (Lines{"VoEDtmf::SendTelephoneEvent(2,5,1,160,10)", "VoEDtmf::PlayDtmfTone(5,200,10)",
             "VoEDtmf::SendTelephoneEvent(2,10,1,160,10)", "VoEDtmf::PlayDtmfTone(10,200,10)",
             "VoEDtmf::SendTelephoneEvent(2,11,1,160,10)", "VoEDtmf::PlayDtmfTone(11,200,10)"}));
  engine_->clearCalls();
  TakeTrace();
  EXPECT_EQ(QVMedia_send_dtmf(2, 'A'), QVMEDIA_BAD_DTMF);
  EXPECT_TRUE(engine_->calls().empty());
  EXPECT_EQ(TakeTrace().back(), "0 [QVMEDIA WARNNING] QVMedia_send_dtmf invalid dtmf char A");
}

// The second and third engine arguments stay at 0 and 3 whichever way the flag goes. The last one
// alone follows it, 1 for true and 0 for false.
TEST_F(MediaApiTest, VadFlagOnlySwitchesDiscontinuousTransmission) {
  InitEngines();
  QVMediaLayer layer;
  EXPECT_EQ(layer.QVML_set_VAD_status(3, true), 0);
  EXPECT_EQ(layer.QVML_set_VAD_status(3, false), 0);
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoECodec::SetVADStatus(3,0,3,1)", "VoECodec::SetVADStatus(3,0,3,0)"}));
}

// Only the noise suppression mode is replaced on its way: 2 goes in and 6 reaches the engine. Echo
// control keeps its 4 and gain control its 3. The gain control call is scripted to fail, so its -1
// comes from the engine.
TEST_F(MediaApiTest, AudioProcessingModesReachTheEngineAndNoiseSuppressionIsAlwaysVeryHigh) {
  InitEngines();
  engine_->setResult("VoEAudioProcessing::SetAgcStatus", -1);
  EXPECT_EQ(QVMedia_set_NsStatus(true, 2), 0);
  EXPECT_EQ(QVMedia_set_EcStatus(true, 4), 0);
  EXPECT_EQ(QVMedia_set_AgcStatus(false, 3), -1);
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoEAudioProcessing::SetNsStatus(1,6)", "VoEAudioProcessing::SetEcStatus(1,4)",
                   "VoEAudioProcessing::SetAgcStatus(0,3)"}));
}

// A channel id of -1 leaves that engine out, so (1,-1,true) yields one voice call, while
// (1,4,false) yields a voice call and then a video call. The C API takes a text instead of the
// flag, and "4G" arrives as 0 just like false. For "noNetwork" and a null pointer it answers
// QVMEDIA_NO_INTERFACE without calling an engine.
TEST_F(MediaApiTest, NetworkKindIsWifiOnlyForTheTextWifi) {
  InitEngines();
  QVMediaLayer layer;
  EXPECT_EQ(layer.QVML_set_network_type(1, -1, true), 0);
  EXPECT_EQ(engine_->calls(), (Lines{"VoEBase::SetNetworkType(1,1)"}));
  engine_->clearCalls();
  EXPECT_EQ(layer.QVML_set_network_type(1, 4, false), 0);
  EXPECT_EQ(QVMedia_set_network_type(1, 4, "4G"), 0);
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoEBase::SetNetworkType(1,0)", "ViENetwork::setNetworkType(4,0)",
                   "VoEBase::SetNetworkType(1,0)", "ViENetwork::setNetworkType(4,0)"}));
  engine_->clearCalls();
  EXPECT_EQ(QVMedia_set_network_type(1, 4, "noNetwork"), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(QVMedia_set_network_type(1, 4, nullptr), QVMEDIA_NO_INTERFACE);
  EXPECT_TRUE(engine_->calls().empty());
  EXPECT_TRUE(TakeTrace().empty());  // no begin line for this one
}

// Traffic of the voice and the video channel is added, but the duration is the larger of the two,
// because a sum would count overlapping time twice. With both ids at -1 the results are zeros; the
// variables start at -1 to show that these zeros are really written.
TEST_F(MediaApiTest, NetworkStatisticSumsBothChannelsAndTakesTheLongerDuration) {
  InitEngines();
  int64_t duration = -1, sendMobile = -1, receiveMobile = -1, sendWifi = -1, receiveWifi = -1;
  EXPECT_EQ(QVMedia_get_network_statistic(-1, -1, duration, sendMobile, receiveMobile, sendWifi,
                                          receiveWifi),
            0);
  EXPECT_EQ((std::vector<int64_t>{duration, sendMobile, receiveMobile, sendWifi, receiveWifi}),
            (std::vector<int64_t>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(engine_->calls().empty());

  // The first field of each traffic record is a start time, set back from the fixture's kNow.
  // Voice began 100 earlier and video 40 earlier, so the duration is 100. The other results are
  // sums such as 1000 + 5 = 1005 and 30 + 70000 = 70030.
  const auto now = static_cast<int64_t>(kNow);
  engine_->setVoiceTraffic(0, {now - 100, 1000, 2000, 30, 40});
  engine_->setVideoTraffic(1, {now - 40, 5, 6, 70000, 80000});
  EXPECT_EQ(QVMedia_get_network_statistic(0, 1, duration, sendMobile, receiveMobile, sendWifi,
                                          receiveWifi),
            0);
  EXPECT_EQ((std::vector<int64_t>{duration, sendMobile, receiveMobile, sendWifi, receiveWifi}),
            (std::vector<int64_t>{100, 1005, 2006, 70030, 80040}));

  // A channel that has not had a packet yet counts no time.
  engine_->setVoiceTraffic(0, {0, 1, 1, 1, 1});
  // A start of 0 has to be skipped, not subtracted: kNow minus 0 would be a huge duration and win
  // over the video channel's 40.
  EXPECT_EQ(QVMedia_get_network_statistic(0, 1, duration, sendMobile, receiveMobile, sendWifi,
                                          receiveWifi),
            0);
  EXPECT_EQ(duration, 40);
}

TEST_F(MediaApiTest, MediaStatisticsComeFromTheRightEngineInRecordOrder) {
  InitEngines();
  QVMediaStatistics statistics;
  EXPECT_EQ(QVMedia_get_media_statistics(-1, false, statistics), -1);
  EXPECT_EQ(TakeTrace().back(),
            "0 [QVMEDIA WARNNING] wrong channenl id, QVMedia_get_media_statistics");

  // Nine different values, one for each field, make two fields swapped during copying show up in
  // the comparison.
  mediaengine::CallStatistics voice;
  voice.fractionLost = 1;
  voice.cumulativeLost = 2;
  voice.extendedMax = 3;
  voice.jitterSamples = 4;
  voice.rttMs = 5;
  voice.bytesSent = 6;
  voice.packetsSent = 7;
  voice.bytesReceived = 8;
  voice.packetsReceived = 9;
  engine_->setVoiceStatistics(0, voice);
  EXPECT_EQ(QVMedia_get_media_statistics(0, false, statistics), 0);
  EXPECT_EQ((std::vector<int64_t>{statistics.fractionLost, statistics.cumulativeLost,
                                  statistics.extendedMax, statistics.jitterSamples,
                                  statistics.rttMs, statistics.bytesSent, statistics.packetsSent,
                                  statistics.bytesReceived, statistics.packetsReceived}),
            (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Braces fill the record in the order its fields are declared, so fractionLost is 11 and
  // packetsReceived is 19. Reordering the declaration changes what this line sets.
  mediaengine::CallStatistics sent{11, 12, 13, 14, 15, 16, 17, 18, 19};
  engine_->setVideoStatistics(2, sent);
  engine_->setResult("ViERTP_RTCP::GetRTPStatistics", -1);  // the failure is answered
  EXPECT_EQ(QVMedia_get_media_statistics(2, true, statistics), -1);
  // The record is filled even though the call answered -1, so a caller has to look at the return
  // value and not at the numbers.
  EXPECT_EQ((std::vector<int64_t>{statistics.fractionLost, statistics.cumulativeLost,
                                  statistics.extendedMax, statistics.jitterSamples,
                                  statistics.rttMs, statistics.bytesSent, statistics.packetsSent,
                                  statistics.bytesReceived, statistics.packetsReceived}),
            (std::vector<int64_t>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
  // Voice takes one engine call, video two: the sent side first, then the RTP statistics. Nothing
  // is recorded for the id -1, which is refused before an engine is asked.
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoERTP_RTCP::GetRTCPStatistics(0)", "ViERTP_RTCP::GetSentRTCPStatistics(2)",
                   "ViERTP_RTCP::GetRTPStatistics(2)"}));
}

// Ids travel through the caller's variable, and the return value tells success alone. Audio and
// video both get 0 here because each engine numbers its own channels, so an id means nothing
// without the video flag that belongs to it.
TEST_F(MediaApiTest, ChannelsAreMadeAndDeletedThroughTheCallersVariable) {
  InitEngines();
  int audio = -1;
  int video = -1;
  EXPECT_EQ(QVMedia_audio_create_channel(audio, false), 0);
  EXPECT_EQ(QVMedia_audio_create_channel(video, true), 0);
  EXPECT_EQ(audio, 0);
  EXPECT_EQ(video, 0);
  EXPECT_EQ(TakeTrace().front(),
            "0 [QVMEDIA INFO] QVMedia_audio_create_channel begins..., type is video false");

  // A failed delete must leave the id in place, or the caller could no longer name the channel to
  // try again. After a successful one the variable turns to -1.
  engine_->setResult("VoEBase::DeleteChannel", -1);
  EXPECT_EQ(QVMedia_delete_channel(audio, false), -1);
  EXPECT_EQ(audio, 0);
  EXPECT_EQ(TakeTrace().back(), "0 [QVMEDIA WARNNING] failed to delete channel:0, ret:-1");
  EXPECT_EQ(QVMedia_delete_channel(video, true), 0);
  EXPECT_EQ(video, -1);
}

TEST_F(MediaApiTest, ChannelTheEngineRefusesIsAFailure) {
  InitEngines();
  engine_->setResult("VoEBase::CreateChannel", -1);
  engine_->setResult("ViEBase::CreateChannel", -1);
  // The start value 7 matters: it proves that a refused creation overwrites the variable with -1,
  // so no stale id stays behind.
  int audio = 7;
  int video = -1;
  EXPECT_EQ(QVMedia_audio_create_channel(audio, false), -1);
  EXPECT_EQ(audio, -1);
  EXPECT_EQ(QVMedia_audio_create_channel(video, true), -1);
  EXPECT_EQ(video, -1);
  QVMediaLayer layer;
  EXPECT_EQ(layer.QVML_audio_create_channel(audio, false), -1);
}

// Every operation that reaches the engine answers the engine's failure, never 0.
TEST_F(MediaApiTest, EveryEngineFailureIsAnswered) {
  // A row pairs the engine call that shall fail with an API call that reaches it. The operation is
  // a plain function pointer, so its lambda can't capture anything and keeps its buffers and
  // result variables in its own body.
  struct Case {
    const char* failing;
    int (*operation)();
  };
  // Some operations are listed twice because they make two engine calls, and a failure of either
  // must come out: QVMedia_stop_render stands for StopRender and for RemoveRenderer. In the
  // traffic rows an id of -1 keeps the other engine out, so the failure has one possible source.
  static const Case cases[] = {
      {"VoEBase::StartReceive", [] { return QVMedia_audio_start_receive(0); }},
      {"VoEBase::StopListen", [] { return QVMedia_audio_stop_receive(0); }},
      {"VoEBase::StartSend", [] { return QVMedia_audio_start_send(0); }},
      {"VoEBase::StopSend", [] { return QVMedia_audio_stop_send(0); }},
      {"VoEBase::StartPlayout", [] { return QVMedia_audio_start_playout(0); }},
      {"VoEBase::StopPlayout", [] { return QVMedia_audio_stop_playout(0); }},
      {"VoEBase::SetDtmfCb", [] { return QVMedia_set_dtmf_cb(0, nullptr); }},
      {"VoEBase::SetMediaTimeoutCb", [] { return QVMedia_set_media_packet_timeout_cb(0, nullptr); }},
      {"VoEBase::SetNetworkType", [] { return QVMedia_set_network_type(0, -1, "wifi"); }},
      {"ViENetwork::setNetworkType", [] { return QVMedia_set_network_type(0, 1, "wifi"); }},
      {"VoEDtmf::SendTelephoneEvent", [] { return QVMedia_send_dtmf(0, '1'); }},
      {"VoEDtmf::PlayDtmfTone", [] { return QVMedia_send_dtmf(0, '1'); }},
      {"ViENetwork::SendUDPPacket",
       [] {
         int sent = 0;
         return QVMedia_sendUDPPacket(1, "abc", 3, sent, false, 5060, "10.0.0.9");
       }},
      {"ViENetwork::setVideoConfCb", [] { return QVMedia_set_video_conf_cb(1, nullptr); }},
      {"ViENetwork::setVideoConferenceFlag",
       [] { return QVMedia_setVideoConferenceFlag(1, "c", "m", "f", "p", 8000, "10.0.0.9"); }},
      {"ViECapture::StopCapture", [] { return QVMedia_stop_capture(4097); }},
      {"ViECapture::ReleaseCaptureDevice", [] { return QVMedia_stop_capture(4097); }},
      {"ViERender::StartRender", [] { return QVMedia_add_render(3, nullptr, IgnoreSize); }},
      {"ViERender::StopRender", [] { return QVMedia_stop_render(3, -1); }},
      {"ViERender::RemoveRenderer", [] { return QVMedia_stop_render(3, -1); }},
      {"VoECodec::GetCodec",
       [] {
         // One record is enough because the engine is given exactly one codec below. The call gets
         // no array length, so the caller has to provide the room.
         mediaengine::CodecInst codecs[1];
         return QVMedia_get_supported_codecs_audio(codecs);
       }},
      {"ViECodec::GetCodec",
       [] {
         mediaengine::VideoCodec codecs[1];
         return QVMedia_get_supported_codecs_video(codecs);
       }},
      {"VoERTP_RTCP::GetRTCPStatistics",
       [] {
         QVMediaStatistics statistics;
         return QVMedia_get_media_statistics(0, false, statistics);
       }},
      {"ViERTP_RTCP::GetSentRTCPStatistics",
       [] {
         QVMediaStatistics statistics;
         return QVMedia_get_media_statistics(1, true, statistics);
       }},
      {"VoENetwork::getNetworkStatistic",
       [] {
         int64_t d = 0, a = 0, b = 0, c = 0, e = 0;
         return QVMedia_get_network_statistic(0, -1, d, a, b, c, e);
       }},
      {"ViENetwork::getNetworkStatistic",
       [] {
         int64_t d = 0, a = 0, b = 0, c = 0, e = 0;
         return QVMedia_get_network_statistic(-1, 1, d, a, b, c, e);
       }},
  };
  InitEngines();
  mediaengine::CodecInst pcmu;
  engine_->setAudioCodecs({pcmu});
  engine_->setVideoCodecs({mediaengine::VideoCodec{}});
  // A row must succeed first, then fail once its engine call is scripted to -1. Setting the script
  // back to 0 matters for rows that share an operation: a leftover -1 for StopCapture would spoil
  // the success check of the ReleaseCaptureDevice row.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.failing);
    EXPECT_EQ(test.operation(), 0);
    engine_->setResult(test.failing, -1);
    EXPECT_EQ(test.operation(), -1);
    engine_->setResult(test.failing, 0);
  }
}

TEST_F(MediaApiTest, TransportCallsPassTheirArgumentsAndAnswerTheEngine) {
  InitEngines();
  engine_->setResult("VoEBase::StartSend", -1);
  engine_->setResult("ViEBase::StartSend", -1);
  engine_->setResult("ViENetwork::SendUDPPacket", -1);
  EXPECT_EQ(QVMedia_set_local_receiver(0, 7078, 7079), 0);
  EXPECT_EQ(QVMedia_audio_set_send_destination(0, 7078, "10.0.0.2", 7078, 7079), 0);
  EXPECT_EQ(QVMedia_audio_start_send(0), -1);
  EXPECT_EQ(QVMedia_video_set_local_receiver(1, 9078, 9079), 0);
  EXPECT_EQ(QVMedia_video_set_send_destination(1, "10.0.0.2", 9078, 9079), 0);
  EXPECT_EQ(QVMedia_video_start_send(1), -1);
  int sent = -1;
  EXPECT_EQ(QVMedia_sendUDPPacket(1, "abc", 3, sent, false, 5060, "10.0.0.9"), -1);
  // Arguments the caller doesn't give are filled in on the way: the local receivers end in null
  // and the video destination in 0,0. In SendUDPPacket the 0 before 5060 is the false flag.
  EXPECT_EQ(engine_->calls(),
            (Lines{"VoEBase::SetLocalReceiver(0,7078,7079,null,null)",
                   "VoEBase::SetSendDestination(0,7078,10.0.0.2,7078,7079)",
                   "VoEBase::StartSend(0)", "ViENetwork::SetLocalReceiver(1,9078,9079,null)",
                   "ViENetwork::SetSendDestination(1,10.0.0.2,9078,9079,0,0)",
                   "ViEBase::StartSend(1)", "ViENetwork::SendUDPPacket(1,abc,3,0,5060,10.0.0.9)"}));
}

TEST_F(MediaApiTest, CaptureFormatIsWidenedToTheEngineRecord) {
  InitEngines();
  engine_->setCameras({{"Front", "cam-front", {{640, 480, 15}, {352, 288, 12}}, 90}});
  QVMediaCaptureCapability capability;
  // The 9 is the length of cam-front without its terminating zero. Formats are numbered from 0, so
  // 1 picks 352 by 288 at 12.
  EXPECT_EQ(QVMedia_get_capture_capability("cam-front", 9, 1, capability), 0);
  EXPECT_EQ((std::vector<uint32_t>{capability.width, capability.height, capability.maxfps}),
            (std::vector<uint32_t>{352, 288, 12}));
  int orientation = -1;
  EXPECT_EQ(QVMedia_getOrientation("cam-front", orientation), 0);
  EXPECT_EQ(orientation, 90);
  int captureId = -1;
  EXPECT_EQ(QVMedia_allocate_capture_device("cam-front", 9, captureId), 0);
  EXPECT_EQ(captureId, 0x1001);
  engine_->clearCalls();
  // Stopping fails, yet the device must still be released, and the successful release may not hide
  // the -1.
  engine_->setResult("ViECapture::StopCapture", -1);
  EXPECT_EQ(QVMedia_start_capture(captureId, {640, 480, 15}), 0);
  EXPECT_EQ(QVMedia_stop_capture(captureId), -1);  // released all the same
  EXPECT_EQ(engine_->calls(),
            (Lines{"ViECapture::StartCapture(4097,640,480,15,0,5,0,0)",
                   "ViECapture::StopCapture(4097)", "ViECapture::ReleaseCaptureDevice(4097)"}));
}

TEST_F(MediaApiTest, RenderersStartWhenAddedAndStopWithTheirRemoval) {
  InitEngines();
  int view = 0;
  engine_->nameWindow(&view, "remoteView");
  // A failed AddRenderer doesn't end the operation: StartRender still follows, and the -1 is
  // answered all the same.
  engine_->setResult("ViERender::AddRenderer", -1);
  EXPECT_EQ(QVMedia_add_render(3, &view, IgnoreSize), -1);
  EXPECT_EQ(QVMedia_stop_render(3, 4097), 0);
  EXPECT_EQ(engine_->calls(),
            (Lines{"ViERender::AddRenderer(3,remoteView,2,cb,0,0,1,1)", "ViERender::StartRender(3)",
                   "ViERender::StopRender(3)", "ViERender::RemoveRenderer(3)"}));
  EXPECT_EQ(TakeTrace().back(),
            "0 [QVMEDIA INFO] QVMedia_stop_render begins...channelid=3,deviceid=4097");
}

TEST_F(MediaApiTest, DeviceSwitchesReadBackWhatTheEngineHolds) {
  InitEngines();
  QVMediaLayer layer;
  EXPECT_EQ(layer.QVML_set_loudspeaker_status(true), 0);
  EXPECT_EQ(layer.QVML_set_mute_status(true), 0);
  // Both start as the opposite of what was set, so the getters must really write through the
  // reference.
  bool loudspeaker = false;
  bool muted = false;
  EXPECT_EQ(layer.QVML_get_loudpeaker_status(loudspeaker), 0);
  EXPECT_EQ(layer.QVML_get_mute_status(muted), 0);
  EXPECT_TRUE(loudspeaker);
  EXPECT_TRUE(muted);
  EXPECT_TRUE(layer.QVML_get_recording_status());
  engine_->setRecordingInitialized(false);
  EXPECT_FALSE(layer.QVML_get_recording_status());
  EXPECT_EQ(layer.QVML_num_of_capture_devices(), 0);
  EXPECT_EQ(TakeTrace().back(), "0 [QVMEDIA INFO] QVMdeia_num_of_capture_devices begins...");
}

TEST_F(MediaApiTest, CodecListsAreReadIntoTheCallersRecords) {
  InitEngines();
  mediaengine::CodecInst pcmu;
  pcmu.pltype = 0;
  std::snprintf(pcmu.plname, sizeof pcmu.plname, "PCMU");
  mediaengine::CodecInst g729;
  g729.pltype = 18;
  std::snprintf(g729.plname, sizeof g729.plname, "G729");
  engine_->setAudioCodecs({pcmu, g729});
  mediaengine::VideoCodec vp8;
  vp8.plType = 120;
  engine_->setVideoCodecs({vp8});
  // This has to be an ASSERT: with a longer list, going on would read it into an array that is too
  // small.
  ASSERT_EQ(QVMedia_num_of_supported_codecs_audio(), 2);
  mediaengine::CodecInst audio[2];
  EXPECT_EQ(QVMedia_get_supported_codecs_audio(audio), 0);
  EXPECT_EQ(audio[1].pltype, 18);
  EXPECT_STREQ(audio[1].plname, "G729");
  mediaengine::VideoCodec video[1];
  EXPECT_EQ(QVMedia_get_supported_codecs_video(video), 0);
  EXPECT_EQ(video[0].plType, 120);
}

}  // namespace
