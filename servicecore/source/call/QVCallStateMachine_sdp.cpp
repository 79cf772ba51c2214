// The session descriptions this side builds: the offer of a new call, the answer to the peer's
// offer, and the re-offer and answer that switch a talking call between voice and video.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// The two masks are separate bits, so 0x11 asks for voice and video together.
constexpr int kSdpMaskAudio = 0x1;
constexpr int kSdpMaskVideo = 0x10;
constexpr int kSdpTelephoneEventPayload = 106;
// Our own payload numbers for video. BuilderSdpResponse stores them in the session, and
// BuildSwitchMediaOfferSdp compares against them to learn which codec was agreed, so both places
// depend on the same values.
constexpr int kSdpVp8Payload = 120;
constexpr int kSdpH264Payload = 96;
// As a connection address this tells the peer to send no media, the older SDP way to put a call on
// hold.
constexpr const char* kSdpHoldAddress = "0.0.0.0";

// A codec needs both parts: its number on the media line and an rtpmap that gives the number a
// name and clock rate. The order of the calls matters, since SDP reads the formats on a media line
// as a preference list.
void sdpAddCodec(SdpMedia& media, MediaAttributes& attributes, int payload, const char* name, int rate) {
  media.addFormat(payload);
  SdpRtpMap rtpmap;
  rtpmap.setPayloadType(payload);
  rtpmap.setEncodingName(name);
  rtpmap.setClockRate(rate);
  attributes.addRtpMap(rtpmap);
}

void sdpAddNack(MediaAttributes& attributes, int payload) {
  // Room enough for any int: at most 11 characters, then " nack" and the terminating zero. Payload
  // 113 gives "113 nack".
  char value[32];
  std::snprintf(value, sizeof value, "%d nack", payload);
  attributes.addValueAttribute(std::make_unique<SdpValueAttribute>("rtcp-fb", value));
}

void sdpAddH264Fmtp(MediaAttributes& attributes, int payload) {
  attributes.addValueAttribute(
      std::make_unique<SdpValueAttribute>("fmtp", std::to_string(payload) + " profile-level-id=428014"));
}

SdpMedia sdpNewMedia(int mediaType, int port) {
  SdpMedia media;
  // Starts from an empty format list, so the media line carries only the payloads added by the
  // caller. The callers pass type 1 for audio and 2 for video.
  media.clearFormats();
  media.setMediaType(mediaType);
  media.setPort(port);
  media.setTransport(1);
  return media;
}

// The last step for a media section: callers add all codecs and attributes first, then this sets
// the direction and puts the section into the description. Sections appear in the order of these
// calls.
void sdpFinishMedia(SdpSession& sdp, SdpMedia& media, MediaAttributes& attributes, bool active = true) {
  if (active) {
    attributes.setSendrecv(true);
  } else {
    attributes.setInactive(true);
  }
  media.setMediaAttributes(attributes);
  sdp.addMedia(media);
}

// The peer's payload number for a codec it named, or ours when it named none.
int sdpPeerPayloadOr(const QVcallsession& session, const char* name, int ours) {
  // A rate of 0 marks a codec that was not found, here and in the other lookups of this kind.
  const SessionCodec& peer = session.FindCodecByName(name);
  return peer.mRate != 0 ? peer.mPayload : ours;
}

// A codec the answer can choose: found in the peer's list by payload number or by name, recorded
// under the peer's payload number or under a fixed local one (-1: the peer's).
struct SdpAnswerAudioRow {
  // A pointer to the session's on/off flag for this codec, so one loop can test a different flag
  // for each row.
  bool QVcallsession::*enabled;
  // The two SILK rows need the number: both codecs are called "SILK", so a search by name could
  // not tell 16K from 8K.
  int32_t searchPayload;  // -1: search by name
  const char* searchName;
  // With a fixed number the two sides may differ: if the peer lists ilbc as 98, the session keeps
  // 98 as the remote payload and 97 as its own. With -1 the peer's number serves for both.
  int32_t localPayload;
  const char* rtpmapName;
};

// This side's preference, not the peer's.
constexpr SdpAnswerAudioRow kSdpAnswerAudioRows[] = {
    {&QVcallsession::m_HasSILK16K, 113, nullptr, -1, "SILK"},
    {&QVcallsession::m_HasSILK8K, 111, nullptr, -1, "SILK"},
    {&QVcallsession::m_HasG729, -1, "G729", -1, "G729"},
    {&QVcallsession::m_HasG711, -1, "PCMU", -1, "PCMU"},
    {&QVcallsession::m_HasPCMA, -1, "PCMA", -1, "PCMA"},
    {&QVcallsession::m_HasILBC, -1, "ilbc", 97, "ilbc"},
    {&QVcallsession::m_HasAMR, -1, "AMR", 105, "AMR"},
};

}  // namespace

// The part common to all four descriptions. The owner address is always the local IP, while the
// connection address is passed in because an offer for a held call replaces it. An empty SIP
// number leaves the user name at its default.
void QVCallStateMachine::BuildSdpSessionLevel(SdpSession& sdp, const std::string& connectionAddress) const {
  if (!m_SelfSipNo.empty()) sdp.setUserName(m_SelfSipNo);
  sdp.setSessionVersion(0);
  sdp.setAddress(m_LocalIP);
  sdp.setSessionName("VIZIDARE");
  SdpConnection connection;
  connection.setAddress(connectionAddress);
  connection.setAddressType(1);
  sdp.setConnection(connection);
}

// Offers every codec that is switched on and that the engine has, in table order. The session is
// only read; which codec the call uses is settled later by the peer's answer.
void QVCallStateMachine::BuildOfferSdp(SdpSession& sdp, int mediaMask, const QVcallsession& session) const {
  BuildSdpSessionLevel(sdp, session.m_RemoteHold != 0 ? kSdpHoldAddress : m_LocalIP);
  if (mediaMask & kSdpMaskAudio) {
    SdpMedia audio = sdpNewMedia(1, session.m_LocalAudioPort);
    MediaAttributes attributes;
    const struct {
      bool on;
      int payload;
    } offered[] = {{session.m_HasSILK16K, 113}, {session.m_HasSILK8K, 111}, {session.m_HasILBC, 97},
                   {session.m_HasG729, 18},     {session.m_HasG711, 0},     {session.m_HasPCMA, 8},
                   {session.m_HasAMR, 105}};
    for (const auto& codec : offered) {
      const mediaengine::CodecInst* engine = codec.on ? FindAudioCodec(codec.payload) : nullptr;
      if (engine == nullptr) continue;  // switched off, or the engine lacks it
      // Name and rate come from the engine's own entry, so the offer describes what the engine
      // will really run under this number.
      sdpAddCodec(audio, attributes, codec.payload, engine->plname, engine->plfreq);
      if (session.m_bAUDIO_RTCP_NACK) sdpAddNack(attributes, codec.payload);
    }
    // Key presses are offered without asking the engine. When the session already knows the peer's
    // codecs, their number for it is kept; otherwise 106 is used.
    sdpAddCodec(audio, attributes, sdpPeerPayloadOr(session, "telephone-event", kSdpTelephoneEventPayload),
                "telephone-event", 8000);
    sdpFinishMedia(sdp, audio, attributes);
  }
  if (mediaMask & kSdpMaskVideo) {
    SdpMedia video = sdpNewMedia(2, session.m_LocalVideoPort);
    MediaAttributes attributes;
    // VP8 is added before H264 and so stands first in the offer when both are switched on.
    if (session.m_HasVP8) {
      const int payload = sdpPeerPayloadOr(session, "VP8", kSdpVp8Payload);
      sdpAddCodec(video, attributes, payload, "VP8", 90000);
      if (session.m_bVIDEO_RTCP_NACK) sdpAddNack(attributes, payload);
    }
    if (session.m_HasX264) {
      const int payload = sdpPeerPayloadOr(session, "H264", kSdpH264Payload);
      sdpAddH264Fmtp(attributes, payload);
      sdpAddCodec(video, attributes, payload, "H264", 90000);
      if (session.m_bVIDEO_RTCP_NACK) sdpAddNack(attributes, payload);
    }
    sdpFinishMedia(sdp, video, attributes);
  }
}

// Chooses one audio codec and at most one video codec from the peer's offer and records the choice
// in the session for the later switch descriptions. On false the description may be partly filled
// and the session partly changed, so sdp must not be sent.
bool QVCallStateMachine::BuilderSdpResponse(SdpSession& sdp, int mediaMask, QVcallsession& session) const {
  if (!session.HaveAudio() && !session.HaveVideo()) return false;
  BuildSdpSessionLevel(sdp, m_LocalIP);
  QV_TRACE("BuilderSdpResponse:session->HaveAudio()=%d\n", session.HaveAudio() ? 1 : 0);

  if ((mediaMask & kSdpMaskAudio) && session.HaveAudio()) {
    SdpMedia audio = sdpNewMedia(1, session.m_LocalAudioPort);
    MediaAttributes attributes;
    const SdpAnswerAudioRow* chosenRow = nullptr;
    SessionCodec chosen;
    for (const SdpAnswerAudioRow& row : kSdpAnswerAudioRows) {
      // The first usable row wins and later rows are passed over, so the table's order decides
      // even when the peer prefers another codec.
      if (!(session.*row.enabled) || chosenRow != nullptr) continue;
      const SessionCodec& found = row.searchName != nullptr ? session.FindCodecByName(row.searchName)
                                                            : session.FindCodecByPayload(row.searchPayload);
      if (row.enabled == &QVcallsession::m_HasG711) {
        QV_TRACE("BuilderSdpResponse: session->m_HasG711 finCodec.mRate=%d\r\n", static_cast<int>(found.mRate));
      }
      if (found.mRate == 0) continue;
      // Only a codec the engine has: a peer's codec our engine lacks would fail when talking starts.
      const int32_t local = row.localPayload >= 0 ? row.localPayload : found.mPayload;
      if (FindAudioCodec(local) == nullptr) continue;
      chosenRow = &row;
      chosen = found;
    }
    // Without a common audio codec the whole answer fails, even if video could be agreed.
    if (chosenRow == nullptr) return false;
    // Both numbers are kept because they can differ: this one is the peer's, the next one is ours
    // and is also the one written into the answer.
    session.m_RemoteAudioPayload = static_cast<uint32_t>(chosen.mPayload);
    session.m_AudioCodecPayload =
        static_cast<uint32_t>(chosenRow->localPayload >= 0 ? chosenRow->localPayload : chosen.mPayload);
    const int local = static_cast<int>(session.m_AudioCodecPayload);
    sdpAddCodec(audio, attributes, local, chosenRow->rtpmapName, static_cast<int>(chosen.mRate));
    // Needs both sides: our setting and the peer's nack on this very codec.
    // BuildSwitchMediaOfferSdp reads the stored m_AudioNack and repeats the result.
    if (session.m_bAUDIO_RTCP_NACK && chosen.mNack) {
      sdpAddNack(attributes, local);
      session.m_AudioNack = true;
    }
    const SessionCodec& events = session.FindCodecByName("telephone-event");
    // Only answered when the peer offered it, and under the peer's number.
    // BuilderTalkingSwitchCallMediaSdpResponse uses the stored number again.
    if (events.mRate != 0) {
      session.m_TelephoneEventPayload = static_cast<uint32_t>(events.mPayload);
      sdpAddCodec(audio, attributes, events.mPayload, "telephone-event", 8000);
    }
    sdpFinishMedia(sdp, audio, attributes);
  }

  if ((mediaMask & kSdpMaskVideo) && session.HaveVideo() && (session.m_HasVP8 || session.m_HasX264)) {
    SdpMedia video = sdpNewMedia(2, session.m_LocalVideoPort);
    MediaAttributes attributes;
    const struct {
      bool on;
      const char* name;
      int local;
    } rows[] = {{session.m_HasVP8, "VP8", kSdpVp8Payload}, {session.m_HasX264, "H264", kSdpH264Payload}};
    // VP8 is tried before H264. The first one that is switched on here and named by the peer ends
    // the method, so the answer carries a single video codec.
    for (const auto& row : rows) {
      const SessionCodec& found = session.FindCodecByName(row.name);
      if (!row.on || found.mRate == 0) continue;
      session.setRemoteVideoPayload(static_cast<uint32_t>(found.mPayload));
      session.setVideoCodecPayload(static_cast<uint32_t>(row.local));
      sdpAddCodec(video, attributes, row.local, row.name, 90000);
      if (session.m_bVIDEO_RTCP_NACK) {
        sdpAddNack(attributes, row.local);
        session.m_VideoNack = true;
      }
      sdpFinishMedia(sdp, video, attributes);
      return true;
    }
    QV_TRACE("QVCallStateMachine,ERR,<%-64s>BuilderSdpResponse,video,setflag=%d", session.m_CallID.c_str(), 0);
    // Video was wanted on both sides but no codec matched, so the answer fails as a whole instead
    // of falling back to voice.
    return false;
  }

  // Reached only when no video was answered above. The line is still needed because an SDP answer
  // must have a media line for each one in the offer.
  if (!session.m_RemoteVideoPayloads.empty()) {
    // Video the answer does not take: refused with port 0, listing what the peer offered.
    SdpMedia refused = sdpNewMedia(2, 0);
    for (uint32_t payload : session.m_RemoteVideoPayloads) refused.addFormat(static_cast<int>(payload));
    sdp.addMedia(refused);
  }
  return true;
}

// Re-offers a running call. Unlike BuildOfferSdp it names only the codecs already agreed, so the
// switch changes the media type without opening a new codec choice. Media type 0 means voice; any
// other value means video.
void QVCallStateMachine::BuildSwitchMediaOfferSdp(SdpSession& sdp, int mediaType, const QVcallsession& session) const {
  BuildSdpSessionLevel(sdp, session.m_RemoteHold != 0 ? kSdpHoldAddress : m_LocalIP);

  SdpMedia audio = sdpNewMedia(1, session.m_LocalAudioPort);
  MediaAttributes audioAttributes;
  const int audioPayload = static_cast<int>(session.m_AudioCodecPayload);
  // If the engine does not know the agreed payload, the audio section carries only
  // telephone-event.
  if (const mediaengine::CodecInst* engine = FindAudioCodec(audioPayload)) {
    sdpAddCodec(audio, audioAttributes, audioPayload, engine->plname, engine->plfreq);
    if (session.m_AudioNack) sdpAddNack(audioAttributes, audioPayload);
  }
  sdpAddCodec(audio, audioAttributes, sdpPeerPayloadOr(session, "telephone-event", kSdpTelephoneEventPayload),
              "telephone-event", 8000);
  sdpFinishMedia(sdp, audio, audioAttributes);

  const bool video = mediaType != 0;
  // For voice the video section stays in the offer with port 0 and is marked inactive below, which
  // turns video off while keeping the number of media lines.
  SdpMedia videoMedia = sdpNewMedia(2, video ? session.m_LocalVideoPort : 0);
  MediaAttributes videoAttributes;
  int videoPayload = -1;
  // The stored value is our own number, but the offer uses the peer's: with 120 stored and a peer
  // that lists VP8 as 100, the section says 100.
  if (session.m_VideoCodecPayload == kSdpVp8Payload) {
    videoPayload = sdpPeerPayloadOr(session, "VP8", kSdpVp8Payload);
    sdpAddCodec(videoMedia, videoAttributes, videoPayload, "VP8", 90000);
  } else if (session.m_VideoCodecPayload == kSdpH264Payload) {
    videoPayload = sdpPeerPayloadOr(session, "H264", kSdpH264Payload);
    sdpAddH264Fmtp(videoAttributes, videoPayload);
    sdpAddCodec(videoMedia, videoAttributes, videoPayload, "H264", 90000);
  }
  // Still -1 when no video codec was agreed; then there is no payload the nack line could refer
  // to.
  if (videoPayload >= 0 && session.m_bVIDEO_RTCP_NACK) sdpAddNack(videoAttributes, videoPayload);
  sdpFinishMedia(sdp, videoMedia, videoAttributes, video);
}

// Answers the peer's switch request from what the session already holds. No codec is chosen and
// the session stays unchanged, so the remote payloads must have been recorded before this is
// called.
bool QVCallStateMachine::BuilderTalkingSwitchCallMediaSdpResponse(SdpSession& sdp, int mediaType,
                                                                  const QVcallsession& session) const {
  if (!session.HaveAudio() && !session.HaveVideo()) return false;
  BuildSdpSessionLevel(sdp, m_LocalIP);
  QV_TRACE("BuilderTalkingSwitchCallMediaSdpResponse,session->HaveAudio()=%d\n", session.HaveAudio() ? 1 : 0);

  SdpMedia audio = sdpNewMedia(1, session.m_LocalAudioPort);
  MediaAttributes audioAttributes;
  // Uses the peer's number, where BuilderSdpResponse writes ours: an ilbc call that the peer lists
  // as 98 is answered here with 98, not 97. Name and rate come from the peer's entry for that
  // number.
  const int audioPayload = static_cast<int>(session.m_RemoteAudioPayload);
  const SessionCodec& audioCodec = session.FindCodecByPayload(audioPayload);
  sdpAddCodec(audio, audioAttributes, audioPayload, audioCodec.mName.c_str(), static_cast<int>(audioCodec.mRate));
  if (session.m_bAUDIO_RTCP_NACK && audioCodec.mNack) sdpAddNack(audioAttributes, audioPayload);
  // The stored number is used only if the peer named telephone-event.
  if (session.FindCodecByName("telephone-event").mRate != 0) {
    sdpAddCodec(audio, audioAttributes, static_cast<int>(session.m_TelephoneEventPayload), "telephone-event", 8000);
  }
  sdpFinishMedia(sdp, audio, audioAttributes);

  const bool video = mediaType != 0;
  // The same rule as in the switch offer: voice keeps the video section, with port 0 and inactive.
  SdpMedia videoMedia = sdpNewMedia(2, video ? session.m_LocalVideoPort : 0);
  MediaAttributes videoAttributes;
  const int videoPayload = static_cast<int>(session.m_RemoteVideoPayload);
  sdpAddCodec(videoMedia, videoAttributes, videoPayload, session.FindCodecByPayload(videoPayload).mName.c_str(),
              90000);
  if (session.m_bVIDEO_RTCP_NACK) sdpAddNack(videoAttributes, videoPayload);
  sdpFinishMedia(sdp, videoMedia, videoAttributes, video);
  return true;
}
