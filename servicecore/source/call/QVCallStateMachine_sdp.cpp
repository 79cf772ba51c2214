// The session descriptions this side builds. So far the offer of a new call; the answers and the
// media-switch descriptions are not built yet.

#include <cstdio>
#include <memory>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

constexpr int kOfferMaskAudio = 0x1;
constexpr int kOfferMaskVideo = 0x10;
constexpr int kTelephoneEventPayload = 106;
constexpr int kVp8Payload = 120;
constexpr int kH264Payload = 96;

void sdpAddCodec(SdpMedia& media, MediaAttributes& attributes, int payload, const char* name, int rate) {
  media.addFormat(payload);
  SdpRtpMap rtpmap;
  rtpmap.setPayloadType(payload);
  rtpmap.setEncodingName(name);
  rtpmap.setClockRate(rate);
  attributes.addRtpMap(rtpmap);
}

void sdpAddNack(MediaAttributes& attributes, int payload) {
  char value[32];
  std::snprintf(value, sizeof value, "%d nack", payload);
  attributes.addValueAttribute(std::make_unique<SdpValueAttribute>("rtcp-fb", value));
}

SdpMedia sdpNewMedia(int mediaType, int port) {
  SdpMedia media;
  media.clearFormats();
  media.setMediaType(mediaType);
  media.setPort(port);
  media.setTransport(1);
  return media;
}

void sdpFinishMedia(SdpSession& sdp, SdpMedia& media, MediaAttributes& attributes) {
  attributes.setSendrecv(true);
  media.setMediaAttributes(attributes);
  sdp.addMedia(media);
}

}  // namespace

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

void QVCallStateMachine::BuildOfferSdp(SdpSession& sdp, int mediaMask, const QVcallsession& session) const {
  // A call on hold is not built yet, so the connection is always the local address.
  BuildSdpSessionLevel(sdp, m_LocalIP);
  if (mediaMask & kOfferMaskAudio) {
    SdpMedia audio = sdpNewMedia(1, session.m_AudioPort);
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
      sdpAddCodec(audio, attributes, codec.payload, engine->plname, engine->plfreq);
      if (session.m_bAUDIO_RTCP_NACK) sdpAddNack(attributes, codec.payload);
    }
    sdpAddCodec(audio, attributes, kTelephoneEventPayload, "telephone-event", 8000);
    sdpFinishMedia(sdp, audio, attributes);
  }
  if (mediaMask & kOfferMaskVideo) {
    SdpMedia video = sdpNewMedia(2, session.m_VideoPort);
    MediaAttributes attributes;
    if (session.m_HasVP8) {
      sdpAddCodec(video, attributes, kVp8Payload, "VP8", 90000);
      if (session.m_bVIDEO_RTCP_NACK) sdpAddNack(attributes, kVp8Payload);
    }
    if (session.m_HasX264) {
      attributes.addValueAttribute(std::make_unique<SdpValueAttribute>("fmtp", "96 profile-level-id=428014"));
      sdpAddCodec(video, attributes, kH264Payload, "H264", 90000);
      if (session.m_bVIDEO_RTCP_NACK) sdpAddNack(attributes, kH264Payload);
    }
    sdpFinishMedia(sdp, video, attributes);
  }
}
