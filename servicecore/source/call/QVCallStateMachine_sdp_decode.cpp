// The peer's session description read into a call: on the calling side it is the answer, from
// which the call's audio and video codecs are picked; on the called side it is the offer, whose
// codecs are collected for the answer to choose from. Both sides keep the peer's addresses,
// ports, hold state and video payload numbers.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int kSdpDecodeAudio = 1;
constexpr int kSdpDecodeVideo = 2;
// Returned by GetRemoteVideoMedia, it marks a video line without an address of its own, and
// DecodeSdpToSession then keeps the common address for video.
constexpr const char* kSdpDecodeNoAddress = "0.0.0.0";

// RTP carries payload types in 7 bits: a peer's rtpmap outside that names nothing we can receive.
bool sdpRtpPayload(int payload) { return payload >= 0 && payload <= 127; }

// Media of the kind that the peer takes (port not 0) and that has attributes.
bool sdpLiveMedia(const SdpMedia* media, int kind) {
  return media->getMediaType() == kind && media->getPort() != 0 && media->getMediaAttrib() != nullptr;
}

// Entries the offer side adds for static payload numbers listed without an rtpmap line.
struct SdpStaticCodecRow {
  int32_t payload;
  const char* name;
  int64_t rate;
};
constexpr SdpStaticCodecRow kSdpStaticAudio[] = {
    {0, "PCMU", 8000}, {8, "PCMA", 8000}, {18, "G729", 8000}, {111, "SILK", 8000}, {113, "SILK", 16000}};
constexpr SdpStaticCodecRow kSdpStaticVideo[] = {{96, "H264", 90000}, {120, "VP8", 90000}};

// Audio payload numbers the calling side takes from the answer's format list, in this order.
constexpr int32_t kSdpAnswerListedAudio[] = {111, 113, 0, 8, 18, 122};

}  // namespace

// The session's own connection wins; without a usable one the first audio line that has an address
// supplies it. Video lines are not asked, and address stays as it was when the result is false.
bool QVCallStateMachine::GetRemoteAddress(const SdpSession& sdp, std::string& address) {
  if (const SdpConnection* connection = sdp.getConnection(); connection && !connection->getAddress().empty()) {
    address = connection->getAddress();
    return true;
  }
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (media->getMediaType() != kSdpDecodeAudio) continue;
    const SdpConnection* connection = media->getConnection();
    if (connection && !connection->getAddress().empty()) {
      address = connection->getAddress();
      return true;
    }
  }
  return false;
}

// Takes the first audio line that has attributes, even one with port 0, and sets the outputs only
// when there is one. Hold means that the peer does not take our media, which sendonly and inactive
// both say. The format list may be null, which IsPayloadListed accepts.
bool QVCallStateMachine::GetRemoteAudioMedia(const SdpSession& sdp, int& port, const std::vector<int>*& formats,
                                             bool& hold) {
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (media->getMediaType() != kSdpDecodeAudio || media->getMediaAttrib() == nullptr) continue;
    const MediaAttributes* attributes = media->getMediaAttrib();
    hold = attributes->isSendonly() || attributes->isInactive();
    port = media->getPort();
    formats = media->getFormatNumbers();
    return true;
  }
  return false;
}

// Port and address get their defaults first, so DecodeSdpVideoDirection can ignore the result and
// read port 0 as no video. The format list is set only on success, so callers start it at null.
bool QVCallStateMachine::GetRemoteVideoMedia(const SdpSession& sdp, int& port, const std::vector<int>*& formats,
                                             std::string& address) {
  port = 0;
  address = kSdpDecodeNoAddress;
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (media->getMediaType() != kSdpDecodeVideo || media->getMediaAttrib() == nullptr) continue;
    if (const SdpConnection* connection = media->getConnection()) address = connection->getAddress();
    port = media->getPort();
    formats = media->getFormatNumbers();
    return true;
  }
  return false;
}

// Searches live audio and video lines alike, in order, and returns the number of the first rtpmap
// with that name. 0 stands for not found, so a codec mapped to payload 0, such as PCMU, cannot be
// looked up this way; the answer side finds it through the format list.
int QVCallStateMachine::GetRemotePayloadByName(const SdpSession& sdp, const char* name) {
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (!sdpLiveMedia(media, kSdpDecodeAudio) && !sdpLiveMedia(media, kSdpDecodeVideo)) continue;
    for (const auto& rtpmap : media->getMediaAttrib()->rtpmaps()) {
      if (!sdpRtpPayload(rtpmap->getPayloadType())) continue;
      if (std::strcmp(rtpmap->getEncodingName(), name) == 0) return rtpmap->getPayloadType();
    }
  }
  return 0;
}

bool QVCallStateMachine::IsPayloadListed(const std::vector<int>* formats, int payload) {
  return formats != nullptr && std::find(formats->begin(), formats->end(), payload) != formats->end();
}

// An rtcp-fb value has to equal the whole text: for payload 120, "120 nack" matches and "120 nack
// pli" does not. An rtcp attribute on a live line of the kind answers yes for whatever payload is
// asked.
bool QVCallStateMachine::IsRemoteNackEnabled(const SdpSession& sdp, int payload, int kind) {
  const std::string nack = std::to_string(payload) + " nack";
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (!sdpLiveMedia(media, kind)) continue;
    for (const auto& attribute : media->getMediaAttrib()->valueAttributes()) {
      if (std::strcmp(attribute->name, "rtcp") == 0) return true;
      if (std::strcmp(attribute->name, "rtcp-fb") == 0 && nack == attribute->value) return true;
    }
  }
  return false;
}

// The word picks a MediaAttributes getter, so one loop serves the four directions; an unknown word
// gives false. Port 0 is not tested, so the direction of a refused line counts too.
bool QVCallStateMachine::HasRemoteDirection(const SdpSession& sdp, int kind, const char* direction) {
  bool (MediaAttributes::*flag)() const = nullptr;
  if (std::strcmp(direction, "recvonly") == 0) flag = &MediaAttributes::isRecvonly;
  if (std::strcmp(direction, "sendonly") == 0) flag = &MediaAttributes::isSendonly;
  if (std::strcmp(direction, "sendrecv") == 0) flag = &MediaAttributes::isSendrecv;
  if (std::strcmp(direction, "inactive") == 0) flag = &MediaAttributes::isInactive;
  if (flag == nullptr) return false;
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (media->getMediaType() == kind && media->getMediaAttrib() && (media->getMediaAttrib()->*flag)()) return true;
  }
  return false;
}

// The order matters: the common address is stored first so that a video line's own address can
// replace it, and audio is decoded before video because the two share a codec list on the offer
// side. The video payload list is emptied on each call, so no numbers of an earlier description
// remain. Only a null session gives false.
bool QVCallStateMachine::DecodeSdpToSession(const SdpSession& sdp, QVcallsession* session) const {
  if (session == nullptr) return false;
  session->m_RemoteVideoPayloads.clear();

  std::string address;
  if (GetRemoteAddress(sdp, address)) {
    session->m_RemoteHold = address == kSdpDecodeNoAddress ? 1 : 0;
    session->m_RemoteAudioIP = address;
    session->m_RemoteVideoIP = address;
  }

  int audioPort = 0;
  const std::vector<int>* audioFormats = nullptr;
  bool hold = false;
  if (GetRemoteAudioMedia(sdp, audioPort, audioFormats, hold)) {
    session->m_RemoteHold = hold ? 1 : 0;
    session->m_RemoteAudioPort = static_cast<uint16_t>(audioPort);
    if (session->m_bCaller) {
      DecodeAnswerAudio(sdp, audioFormats, *session);
    } else {
      DecodeOfferAudio(sdp, audioFormats, *session);
    }
  }

  int videoPort = 0;
  const std::vector<int>* videoFormats = nullptr;
  std::string videoAddress;
  if (GetRemoteVideoMedia(sdp, videoPort, videoFormats, videoAddress)) {
    if (videoAddress != kSdpDecodeNoAddress) session->m_RemoteVideoIP = videoAddress;
    session->m_RemoteVideoPort = static_cast<uint16_t>(videoPort);
    if (videoFormats != nullptr) {
      for (int payload : *videoFormats) session->m_RemoteVideoPayloads.push_back(static_cast<uint32_t>(payload));
    }
    if (session->m_bCaller) {
      DecodeAnswerVideo(sdp, videoPort, *session);
    } else {
      DecodeOfferVideo(sdp, videoPort, videoFormats, *session);
    }
  }
  return true;
}

// The peer's number for a codec and ours can differ: with ilbc mapped to 102, m_RemoteAudioPayload
// becomes 102 and m_AudioCodecPayload 97. iLBC is preferred to AMR, and both to the fixed numbers.
void QVCallStateMachine::DecodeAnswerAudio(const SdpSession& sdp, const std::vector<int>* formats,
                                           QVcallsession& session) {
  int remote = 0;
  int local = -1;
  if (const int ilbc = GetRemotePayloadByName(sdp, "ilbc"); ilbc != 0) {
    remote = ilbc;
    local = 97;
  } else if (const int amr = GetRemotePayloadByName(sdp, "AMR"); amr != 0) {
    remote = amr;
    local = 105;
  } else {
    // The table sets the preference, not the peer's order: a list of 0 8 111 gives 111. These
    // numbers are used unchanged on both sides.
    for (int32_t payload : kSdpAnswerListedAudio) {
      if (!IsPayloadListed(formats, payload)) continue;
      remote = local = payload;
      break;
    }
  }
  // Tested on local because 0 is a valid choice here (PCMU). Without a match the payload fields
  // and m_HaveAudio keep their values.
  if (local >= 0) {
    session.m_RemoteAudioPayload = static_cast<uint32_t>(remote);
    session.m_AudioCodecPayload = static_cast<uint32_t>(local);
    session.m_HaveAudio = true;
  }
  session.m_AudioNack = IsRemoteNackEnabled(sdp, remote, kSdpDecodeAudio);
}

// Our side uses 96 for H.264 and 120 for VP8, whatever numbers the peer mapped. With H264 at 99,
// VP8 at 100 and both session switches on, the last values set are 100 and 120, and NACK is looked
// up for 100.
void QVCallStateMachine::DecodeAnswerVideo(const SdpSession& sdp, int port, QVcallsession& session) {
  int remote = 0;
  // Both are tried: a VP8 match overrides an H.264 one.
  if (const int h264 = GetRemotePayloadByName(sdp, "H264"); session.m_HasX264 && h264 != 0) {
    remote = h264;
    session.setRemoteVideoPayload(static_cast<uint32_t>(h264));
    session.setVideoCodecPayload(96);
  }
  if (const int vp8 = GetRemotePayloadByName(sdp, "VP8"); session.m_HasVP8 && vp8 != 0) {
    remote = vp8;
    session.setRemoteVideoPayload(static_cast<uint32_t>(vp8));
    session.setVideoCodecPayload(120);
  }
  session.m_VideoNack = IsRemoteNackEnabled(sdp, remote, kSdpDecodeVideo);
  // A refused or inactive video line sets the call type to 0, the value DecodeSdpVideoDirection
  // also gives for no video.
  if (port == 0 || HasRemoteDirection(sdp, kSdpDecodeVideo, "inactive")) session.m_CallType = 0;
}

// Empties the list that audio and video offers share, so it has to run before DecodeOfferVideo,
// which only appends; the other order would lose the video codecs.
void QVCallStateMachine::DecodeOfferAudio(const SdpSession& sdp, const std::vector<int>* formats,
                                          QVcallsession& session) {
  session.m_RemoteAudioCodecs.clear();
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (sdpLiveMedia(media, kSdpDecodeAudio)) CollectOfferedCodecs(sdp, *media, session);
  }
  // With an offered list of 0 8 101 and no rtpmap lines, PCMU and PCMA are added, while 101 is not
  // in the table and adds nothing.
  for (const SdpStaticCodecRow& row : kSdpStaticAudio) {
    if (!IsPayloadListed(formats, row.payload) || session.HasCodecPayload(row.payload)) continue;
    if (row.payload == 0) QV_TRACE("DecodeSdpToSession: rtpPayloadPCMU in\r\n");
    session.m_RemoteAudioCodecs.push_back(
        {row.name, row.rate, row.payload, IsRemoteNackEnabled(sdp, row.payload, kSdpDecodeAudio)});
    session.m_HaveAudio = true;
  }
}

// Video codecs go into m_RemoteAudioCodecs too, behind the audio ones. The rtpmaps come from each
// live video line, the static numbers only from the list passed in.
void QVCallStateMachine::DecodeOfferVideo(const SdpSession& sdp, int port, const std::vector<int>* formats,
                                          QVcallsession& session) {
  for (const SdpMedia* media : sdp.getMediaList()) {
    if (media->getMediaType() != kSdpDecodeVideo) continue;
    if (media->getPort() == 0) {
      session.m_HaveVideo = false;
    } else if (media->getMediaAttrib() != nullptr) {
      CollectOfferedCodecs(sdp, *media, session);
    }
  }
  // Formats of a refused video line (port 0) offer nothing: they only list what was refused.
  if (port == 0) return;
  for (const SdpStaticCodecRow& row : kSdpStaticVideo) {
    if (!IsPayloadListed(formats, row.payload) || session.HasCodecPayload(row.payload)) continue;
    session.m_RemoteAudioCodecs.push_back(
        {row.name, row.rate, row.payload, IsRemoteNackEnabled(sdp, row.payload, kSdpDecodeVideo)});
    session.m_HaveVideo = true;
  }
}

// The media must have attributes: they are used here untested, and both callers check first.
// Entries keep the peer's numbers and the rtpmap order, and one valid rtpmap is enough to mark the
// kind as present.
void QVCallStateMachine::CollectOfferedCodecs(const SdpSession& sdp, const SdpMedia& media, QVcallsession& session) {
  const int kind = media.getMediaType();
  for (const auto& rtpmap : media.getMediaAttrib()->rtpmaps()) {
    const int payload = rtpmap->getPayloadType();
    if (!sdpRtpPayload(payload)) continue;
    session.m_RemoteAudioCodecs.push_back(
        {rtpmap->getEncodingName(), rtpmap->getClockRate(), payload, IsRemoteNackEnabled(sdp, payload, kind)});
    if (kind == kSdpDecodeAudio) {
      session.m_HaveAudio = true;
    } else {
      session.m_HaveVideo = true;
    }
  }
}

// Reads only whether the peer wants video (1) or not (0) and leaves addresses, ports and codecs
// alone. A description without a video line counts as 0, because the port then keeps its default.
bool QVCallStateMachine::DecodeSdpVideoDirection(const SdpSession& sdp, QVcallsession* session) const {
  if (session == nullptr) return false;
  int port = 0;
  const std::vector<int>* formats = nullptr;
  std::string address;
  GetRemoteVideoMedia(sdp, port, formats, address);
  const int32_t mediaType = port == 0 || HasRemoteDirection(sdp, kSdpDecodeVideo, "inactive") ? 0 : 1;
  if (session->m_bCaller) {
    session->m_SwitchResponseType = mediaType;
  } else {
    session->m_SwitchRequestType = mediaType;
  }
  return true;
}
