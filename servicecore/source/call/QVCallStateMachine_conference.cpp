// Video-conference member video: one video channel per member toward the conference media
// server, asked for with a short text over the channel's RTP and RTCP sockets; the server's
// answer (a media-engine event) starts rendering; a sweep removes members that got no answer or
// were refused.

#include <arpa/inet.h>

#include <cstdint>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/common.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr char kConferenceMagic[] = "marisovelayt";
// Upper limit for the whole text, counted without a terminating NUL: 512 characters are still
// accepted, 513 are not.
constexpr size_t kConferenceRequestBytes = 512;
constexpr size_t kConferenceTextBytes = 100;  // conference number and password, with the NUL
// One second longer than the answer wait below. When 6 s have passed since a request, the sweep's
// test reads 6 > 5 and an unanswered member counts as timed out.
constexpr int32_t kConferenceRequestTimerMs = 6000;
constexpr int64_t kConferenceAnswerWaitSeconds = 5;
constexpr int kConferenceRtcpMode = 2;
constexpr uint8_t kConferenceH264PayloadType = 96;

// Results of the conference operations.
constexpr int kConferenceNoMember = -1;
constexpr int kConferenceNoWindow = -2;
constexpr int kConferenceNoConferenceNo = -3;
constexpr int kConferenceNoMemberVideo = -4;
constexpr int kConferenceNoSelfSip = -5;
constexpr int kConferenceNoServer = -6;
// Returned when one member table has an entry the other lacks, and also by stopMemberVideo for a
// member that has no entry at all.
constexpr int kConferenceTablesDisagree = -7;
// Texts that do not fit the 512-byte request (or a 100-byte text field) are refused.
constexpr int kConferenceTextTooLong = -8;

// A local port pair the channel could not bind (taken by another program) is given up for the
// next one this many times.
constexpr int kConferencePortRetries = 10;
constexpr int kConferenceNoLocalPort = -9;

const char* TextOrNull(const char* text) { return text ? text : "NULL"; }

}  // namespace

// Gives the channel a local RTP port and the next port up for RTCP. The loop starts at 0 and
// includes the limit, so up to 11 pairs are tried: the first one and 10 retries. A result of 0
// means that none could be bound; the channel still exists then, and the caller has to delete it.
uint16_t QVCallStateMachine::BindConferenceChannel(int channel) {
  for (int attempt = 0; attempt <= kConferencePortRetries; ++attempt) {
    const uint16_t port = AllocateLocalPort(kCallPortAny);
    if (m_MediaLayer.QVML_video_set_local_receiver(channel, port, port + 1) == 0) return port;
  }
  return 0;
}

int QVCallStateMachine::setVideoConferenceAddr(const char* ip) {
  QV_TRACE("%s,ip=%s\n", "setVideoConferenceAddr", TextOrNull(ip));
  if (!ip) return kCallNoSession;
  m_pVideoConferenceAddr = ip;  // an empty address is stored too
  // Kept apart from the string because an empty address counts as set; requestMemberVideo and
  // stopMemberVideo test this flag, not the text.
  m_HasVideoConferenceAddr = true;
  return 0;
}

// The prefix goes in front of the own SIP number in the client_id of each request. It also
// switches the sweep: while it is empty, SweepConferenceMemberVideo returns at once, and
// releaseVideoConference empties it, so it has to be set again before members of a later
// conference are swept.
int QVCallStateMachine::setVideoConferenceLocalNamePrefix(const char* prefix) {
  QV_TRACE("%s,Prefix=%s\n", "setVideoConferenceLocalNamePrefix", TextOrNull(prefix));
  if (!prefix) return kCallNoSession;
  std::lock_guard guard(m_ConferenceMutex);
  m_LocalNamePrefix = prefix;
  return 0;
}

// Puts the request text together; it reads m_LocalNamePrefix without locking, so callers hold
// m_ConferenceMutex. With prefix "a_", own number 100, conference 200, member 300, password "p"
// and type '1', the part after the magic is
// [client_id:a_100,conf_id:200,member_id:300,conf_pass:p,req_type:1]. The type must stay the last
// character before the bracket, because requestMemberVideo overwrites it by position.
std::string QVCallStateMachine::BuildConferenceRequest(const std::string& conferenceNo,
                                                       const std::string& sipNo,
                                                       const std::string& password,
                                                       char requestType) const {
  std::string text = kConferenceMagic;
  text += "[client_id:" + m_LocalNamePrefix + m_SelfSipNo;
  text += ",conf_id:" + conferenceNo;
  text += ",member_id:" + sipNo;
  text += ",conf_pass:" + password;
  text += ",req_type:";
  text += requestType;
  text += "]";
  // An empty result is unambiguous as a refusal, since a text that fits at least holds the magic.
  if (text.size() > kConferenceRequestBytes) return {};
  return text;
}

// Runs the application's callback while the caller holds m_ConferenceMutex. The conference number
// is the one stored by the latest request that passed its checks. The SIP number points into the
// member's own string, which the sweep destroys right after the call.
void QVCallStateMachine::ReportConferenceMemberVideo(const std::string& sipNo, int reason) {
  if (m_pCore && m_pCore->m_callbacks.onRequestConferenceMemberVideo)
    m_pCore->m_callbacks.onRequestConferenceMemberVideo(m_pCore, m_ConferenceNo.c_str(),
                                                        sipNo.c_str(), reason);
}

// Releases the engine side only; removing the entries from both tables is left to the caller.
// Status stays -1 until an answer arrives, so rendering is stopped only for a member whose last
// answer was 0.
void QVCallStateMachine::TearDownMemberVideo(int channel, ConferenceMemberVideo& member) {
  if (member.status == 0) m_MediaLayer.QVML_stop_render(channel, -1);
  m_MediaLayer.QVML_video_stop_receive(channel);
  int deleted = channel;
  m_MediaLayer.QVML_delete_channel(deleted, true);
}

// Sends the request and returns without waiting: 0 does not mean that the server agreed. That
// result comes later through CallEvt_VideoConference, or through the sweep if no answer arrives.
int QVCallStateMachine::requestMemberVideo(const char* conferenceNo, const char* confPasswd,
                                           const char* sipNo, void* window, int32_t port) {
  const char* name = "requestMemberVideo";
  QV_TRACE("%s,conferenceNo=%s,confPasswd=%s,sipNo=%s,window=%p,port=%d,nport=%d\n", name,
           TextOrNull(conferenceNo), qv_trace_secret(confPasswd), TextOrNull(sipNo), window, port,
           static_cast<int>(htons(static_cast<uint16_t>(port))));
  std::lock_guard guard(m_ConferenceMutex);
  if (!sipNo) {
    QV_TRACE("[ERROR] %s,request video failed, sip no is null, check it!\n", name);
    return kConferenceNoMember;
  }
  if (!window) {
    QV_TRACE("[ERROR] %s,request video failed, video window is null, check it!\n", name);
    return kConferenceNoWindow;
  }
  if (!conferenceNo) {
    QV_TRACE("[ERROR] %s,request video failed, conferenceNo is null, check it!\n", name);
    return kConferenceNoConferenceNo;
  }
  if (m_SelfSipNo.empty()) {
    QV_TRACE("[ERROR] %s,request video failed, self sip is null, check it!\n", name);
    return kConferenceNoSelfSip;
  }
  if (!m_HasVideoConferenceAddr) {
    QV_TRACE("[ERROR] %s,request video failed, video conference ip is null, check it!\n", name);
    return kConferenceNoServer;
  }
  const std::string password = confPasswd ? confPasswd : "";
  // Built before any state changes, so a text that is too long leaves the stored conference and
  // both tables as they were.
  const std::string request = BuildConferenceRequest(conferenceNo, sipNo, password, '1');
  if (request.empty() || std::string(conferenceNo).size() >= kConferenceTextBytes ||
      password.size() >= kConferenceTextBytes)
    return kConferenceTextTooLong;
  // Kept for releaseVideoConference, which needs the number and password again to cancel each
  // member.
  m_ConferenceNo = conferenceNo;
  m_ConfPasswd = password;

  int channel = -1;
  const auto known = videoConferencePairSipChannel.find(sipNo);
  // A repeated request for the same member keeps its channel, local ports and callback; the code
  // after this block resets its state and sends the request again.
  if (known != videoConferencePairSipChannel.end()) {
    QV_TRACE("%s, you have got %s video media!\n", name, sipNo);
    channel = known->second;
  } else {
    auto member = std::make_unique<ConferenceMemberVideo>();
    member->sipNo = sipNo;
    const int created = m_MediaLayer.QVML_audio_create_channel(channel, true);
    if (created != 0) {
      QV_TRACE("[ERROR] %s,request video failed, no video channel, ret=%d\n", name, created);
      return created;
    }
    QV_TRACE("%s, sipNo=%s,new video channel_id=%d\n", name, sipNo, channel);
    // The server answers to the port the request left from: a channel that could not take its
    // port would send from a spare socket nobody reads, and the answer would be lost.
    member->localPort = BindConferenceChannel(channel);
    // The channel is in neither table yet, so it must be deleted here; neither the sweep nor a
    // release could find it later.
    if (member->localPort == 0) {
      QV_TRACE("[ERROR] %s,request video failed, no local port for channel %d\n", name, channel);
      m_MediaLayer.QVML_delete_channel(channel, true);
      return kConferenceNoLocalPort;
    }
    // The two tables go together: this one leads from an engine event's channel to the member, the
    // other from a SIP number to the channel. Each removal has to clear both.
    videoConferenceM[channel] = std::move(member);
    videoConferencePairSipChannel[sipNo] = channel;
    m_MediaLayer.QVML_video_set_send_destination(channel, m_pVideoConferenceAddr.c_str(), port,
                                                 port + 1);
    // Set before receiving starts, so that an early answer already has a callback to go to.
    m_MediaLayer.QVML_set_video_conf_cb(channel, video_conference_cb);
    m_MediaLayer.QVML_video_start_receive(channel);
  }
  const auto found = videoConferenceM.find(channel);
  // Cannot happen for a channel just created above, only for a known member whose channel entry is
  // gone. Dropping the stale SIP entry lets the next request create a new channel.
  if (found == videoConferenceM.end()) {
    QV_TRACE("[ERROR] %s,Cannot find specified video conference description according to "
             "channel id : %d\n", name, channel);
    videoConferencePairSipChannel.erase(sipNo);
    return kConferenceTablesDisagree;
  }
  m_MediaLayer.QVML_set_NACK_status_video(channel, m_bVIDEO_RTCP_NACK);
  m_MediaLayer.QVML_set_RTCP_status_video(channel, kConferenceRtcpMode);
  ConferenceMemberVideo& member = *found->second;
  member.window = window;
  // Pending together with requestTime is what the sweep measures. Status -1 marks the member as
  // not accepted, and conference_state goes from 0 here to 1 once both packets are sent, then to 2
  // if refused or 3 if rendering.
  member.pending = 1;
  member.requestTime = GetTimeSeconds();
  member.status = -1;
  member.serverPort = port;
  member.conference_state = 0;

  int sent = 0;
  m_MediaLayer.QVML_sendUDPPacket(channel, request.data(), static_cast<unsigned>(request.size()),
                                  sent, false, port, m_pVideoConferenceAddr.c_str());
  m_MediaLayer.QVML_setVideoConferenceFlag(channel, m_SelfSipNo.c_str(), sipNo, conferenceNo,
                                           confPasswd, port, m_pVideoConferenceAddr.c_str());
  std::string onRtcp = request;
  // The text ends in "1]", so size() - 2 is the type digit: req_type:1] becomes req_type:3]. The
  // index is valid because an empty request was refused earlier.
  onRtcp[onRtcp.size() - 2] = '3';  // the same request once more, over the RTCP socket
  m_MediaLayer.QVML_sendUDPPacket(channel, onRtcp.data(), static_cast<unsigned>(onRtcp.size()),
                                  sent, true, port + 1, m_pVideoConferenceAddr.c_str());
  // CallEvt_VideoConference acts on an answer only in this state.
  member.conference_state = 1;
  member.timerId = StartTimer(conferenceNo, kConferenceRequestTimerMs);
  return 0;
}

// Takes the server's answer for one channel. The status is recorded in any state, but codecs,
// rendering and the report follow only while the member is waiting for its answer.
void QVCallStateMachine::CallEvt_VideoConference(int channel, int status, int payloadType) {
  const char* name = "CallEvt_VideoConference";
  QV_TRACE("%s called,channelID=%d,status=%d,payload=%d\n", name, channel, status, payloadType);
  std::lock_guard guard(m_ConferenceMutex);
  const auto found = videoConferenceM.find(channel);
  if (found == videoConferenceM.end()) {
    QV_TRACE("[ERROR] %s,Cannot find specified video conference description according to "
             "channel id : %d\n", name, channel);
    return;
  }
  ConferenceMemberVideo& member = *found->second;
  QV_TRACE("%s, conference_state:%d\n", name, member.conference_state);
  member.status = status;
  member.pending = 0;
  StopTimer(member.timerId);
  // The request goes out twice, so a second answer is possible; it finds state 2 or 3 and stops
  // here, without adding a second renderer.
  if (member.conference_state != 1) return;
  if (status != 0) {
    QV_TRACE("[ERROR] %s,VideoConference default\n", name);
    // The channel and table entries stay. Pending 0 with a status other than 0 is what the sweep
    // looks for, and it reports the same status again when it removes the member.
    member.conference_state = 2;
    ReportConferenceMemberVideo(member.sipNo, status);
    return;
  }
  // The answered payload's codec, then H.264, with the conference bit rate when it is higher.
  for (const int wanted : {payloadType, static_cast<int>(kConferenceH264PayloadType)}) {
    const mediaengine::VideoCodec* listed = FindVideoCodec(wanted);
    if (!listed) continue;
    // Changes go into a copy, so the listed codec keeps its own bit rates for other uses.
    mediaengine::VideoCodec codec = *listed;
    const int32_t rate = m_VideoBitRates;
    // With a conference rate of 800 and a listed start rate of 300, start becomes 800, minimum 400
    // and maximum 1200. A rate of 0, or one not above the listed start, leaves all three alone.
    if (rate > 0 && static_cast<uint32_t>(rate) > codec.startBitrate) {
      codec.startBitrate = static_cast<unsigned>(rate);
      codec.minBitrate = static_cast<unsigned>(rate / 2);
      codec.maxBitrate = static_cast<unsigned>(rate * 3 / 2);
    }
    m_MediaLayer.QVML_set_receive_codec_video(channel, codec);
  }
  m_MediaLayer.QVML_add_render(channel, member.window, video_size_cb);
  member.conference_state = 3;
  ReportConferenceMemberVideo(member.sipNo, 0);
}

void QVCallStateMachine::SweepConferenceMemberVideo() {
  std::lock_guard guard(m_ConferenceMutex);
  if (m_LocalNamePrefix.empty()) return;
  const int64_t now = GetTimeSeconds();
  for (auto it = videoConferenceM.begin(); it != videoConferenceM.end();) {
    ConferenceMemberVideo& member = *it->second;
    // The comparison is strict: a request made at second 100 survives a sweep at 105 and is
    // dropped at 106.
    const bool timedOut = member.pending && now - member.requestTime > kConferenceAnswerWaitSeconds;
    // An accepted member has pending 0 and status 0, so it meets neither condition and stays.
    const bool refused = !member.pending && member.status != 0;
    if (!timedOut && !refused) {
      ++it;
      continue;
    }
    videoConferencePairSipChannel.erase(member.sipNo);
    if (timedOut) member.status = -1;
    m_MediaLayer.QVML_video_stop_receive(it->first);
    int channel = it->first;
    m_MediaLayer.QVML_delete_channel(channel, true);
    // Must come before the erase, which destroys the member that holds the SIP number and status.
    // The application gets -1 for a timeout, or the server's status for a refusal.
    ReportConferenceMemberVideo(member.sipNo, member.status);
    it = videoConferenceM.erase(it);
  }
}

// Cancels one member at the server with type '0', then removes it locally whether or not the
// server reacts.
int QVCallStateMachine::stopMemberVideo(const char* conferenceNo, const char* confPasswd,
                                        const char* sipNo) {
  const char* name = "stopMemberVideo";
  QV_TRACE("%s,conferenceNo=%s,confPasswd=%s,sipNo=%s\n", name, TextOrNull(conferenceNo),
           qv_trace_secret(confPasswd), TextOrNull(sipNo));
  std::lock_guard guard(m_ConferenceMutex);
  if (!sipNo) {
    QV_TRACE("[ERROR] %s,stop video failed, sip no is null, check it!\n", name);
    return kConferenceNoMember;
  }
  if (!conferenceNo) {
    QV_TRACE("[ERROR] %s,stop video failed, conferenceNo is null, check it!\n", name);
    return kConferenceNoConferenceNo;
  }
  if (m_SelfSipNo.empty()) {
    QV_TRACE("[ERROR] %s,stop video failed, self sip is null, check it!\n", name);
    return kConferenceNoSelfSip;
  }
  if (!m_HasVideoConferenceAddr) {
    QV_TRACE("[ERROR] %s,stop video failed, video conference ip is null, check it!\n", name);
    return kConferenceNoServer;
  }
  const auto known = videoConferencePairSipChannel.find(sipNo);
  if (known == videoConferencePairSipChannel.end()) {
    QV_TRACE("[ERROR] %s,stop video failed, you haven't got %s video media!\n", name, sipNo);
    return kConferenceTablesDisagree;
  }
  const int channel = known->second;
  const auto found = videoConferenceM.find(channel);
  if (found == videoConferenceM.end()) {
    QV_TRACE("[ERROR] %s,Cannot find specified video conference description according to "
             "channel id : %d\n", name, channel);
    return kConferenceTablesDisagree;
  }
  ConferenceMemberVideo& member = *found->second;
  const std::string cancel =
      BuildConferenceRequest(conferenceNo, sipNo, confPasswd ? confPasswd : "", '0');
  QV_TRACE("%s, send cancel oder on channel:%d\n", name, channel);
  // A cancel text over the limit is not sent, but the local teardown still goes ahead. Sending has
  // to come first, because the packet leaves through the channel that is deleted below.
  if (!cancel.empty()) {
    int sent = 0;
    m_MediaLayer.QVML_sendUDPPacket(channel, cancel.data(), static_cast<unsigned>(cancel.size()),
                                    sent, false, member.serverPort,
                                    m_pVideoConferenceAddr.c_str());
  }
  StopTimer(member.timerId);
  TearDownMemberVideo(channel, member);
  videoConferenceM.erase(found);
  videoConferencePairSipChannel.erase(known);
  return 0;
}

// Moves a member's picture to another window. A null SIP number takes the same path as an unknown
// one.
int QVCallStateMachine::resetVideoConfWindow(const char* sipNo, void* window) {
  const char* name = "resetVideoConfWindow";
  QV_TRACE("%s called\n", name);
  std::lock_guard guard(m_ConferenceMutex);
  const auto known = sipNo ? videoConferencePairSipChannel.find(sipNo)
                           : videoConferencePairSipChannel.end();
  if (known == videoConferencePairSipChannel.end()) {
    QV_TRACE("[ERR] %s,speciafied sip %s not exists, videoConferencePairSipChannel\n", name,
             TextOrNull(sipNo));
    return kConferenceNoMemberVideo;
  }
  QV_TRACE("%s,look up sip:%s, channel id:%d\n", name, sipNo, known->second);
  const auto found = videoConferenceM.find(known->second);
  if (found == videoConferenceM.end()) {
    QV_TRACE("[ERR] %s,speciafied sip %s not exists, videoConferenceM\n", name, sipNo);
    return kConferenceNoMemberVideo;
  }
  // Stored as well as applied, because an answer that arrives later starts rendering in the stored
  // window.
  found->second->window = window;
  m_MediaLayer.QVML_stop_render(known->second, -1);
  m_MediaLayer.QVML_add_render(known->second, window, video_size_cb);
  return 0;
}

int QVCallStateMachine::releaseVideoConference() {
  QV_TRACE("%s called\n", "releaseVideoConference");
  for (;;) {
    std::string sipNo, conferenceNo, password;
    {
      // The lock covers only the copying, since stopMemberVideo takes the same mutex itself.
      // Copies are needed because that call erases the entry the SIP number comes from.
      std::lock_guard guard(m_ConferenceMutex);
      if (videoConferencePairSipChannel.empty()) break;
      sipNo = videoConferencePairSipChannel.begin()->first;
      conferenceNo = m_ConferenceNo;
      password = m_ConfPasswd;
    }
    if (stopMemberVideo(conferenceNo.c_str(), password.c_str(), sipNo.c_str()) != 0) {
      std::lock_guard guard(m_ConferenceMutex);
      // Without this, a member that cannot be stopped, for instance because the own SIP number is
      // empty, would stay first in the table and the loop would never end.
      videoConferencePairSipChannel.erase(sipNo);
    }
  }
  std::lock_guard guard(m_ConferenceMutex);
  // Handles members whose SIP entry was missing or was dropped in the loop above; their channels
  // are released without a cancel to the server.
  for (auto& [channel, member] : videoConferenceM) TearDownMemberVideo(channel, *member);
  videoConferenceM.clear();
  // Cleared last, because the cancel texts sent in the loop still carry the prefix.
  m_LocalNamePrefix.clear();
  return 0;
}
