/*
 * Converts a call's session description between the SdpSession object and its protobuf record, in
 * both directions. Going out, the media lines are sorted by name into the record's one audio and
 * one video section; coming back, the audio line is built first and the video line only if the
 * record has one. One helper per direction does the work of a single section, with its formats,
 * connection and attributes. Both entry points return 0 or kSdpConversionFailed, and a failed
 * SdpToProtobuf can leave the record partly filled.
 */
#include "servicecore/source/call/QVcallProtobufLayer.h"

#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/call/SessionDescription.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// The first flag set wins, in the order tested. Null means that no direction is set, and the
// caller then writes none.
const char* sdpDirectionWord(const MediaAttributes& attributes) {
  if (attributes.isRecvonly()) return "recvonly";
  if (attributes.isSendrecv()) return "sendrecv";
  if (attributes.isSendonly()) return "sendonly";
  if (attributes.isInactive()) return "inactive";
  return nullptr;
}

void sdpMediaToRecord(const SdpMedia& media, MediaDesNameAddrInner& line, ConnInfoInner* (*connection)(SessionDesProtocolInner&),
                      SessionDesProtocolInner& out, qvproto::MediaAttrs& attrs) {
  qvproto::setMediaLine(line, media.getMediaName(), media.getPort());
  if (const std::vector<std::string>* formats = media.getFormats()) {
    for (const std::string& format : *formats) line.add_formats()->set_format(format);
  }
  // The connection comes as a function because a mutable_ accessor creates the field: called for a
  // line without its own address, it would make ProtobufToSdp see a connection that was never
  // there.
  if (const SdpConnection* own = media.getConnection()) qvproto::setConnection(*connection(out), own->getAddress());
  const MediaAttributes* attributes = media.getMediaAttrib();
  if (attributes == nullptr) return;
  for (const auto& rtpmap : attributes->rtpmaps()) {
    qvproto::addRtpMap(attrs, rtpmap->getPayloadType(), rtpmap->getEncodingName(),
                       static_cast<uint32_t>(rtpmap->getClockRate()));
  }
  for (const auto& attribute : attributes->valueAttributes()) qvproto::addAttribute(attrs, attribute->name, attribute->value);
  if (const char* direction = sdpDirectionWord(*attributes)) qvproto::addDirection(attrs, direction);
}

SdpConnection sdpConnectionFrom(const ConnInfoInner& record) {
  SdpConnection connection;
  connection.setAddressType(1);
  connection.setAddress(record.address());
  return connection;
}

void sdpMediaFromRecord(const MediaDesNameAddrInner& line, const ConnInfoInner* connection, const qvproto::MediaAttrs& attrs,
                        SdpSession& sdp) {
  SdpMedia media;
  media.setMediaName(line.media());
  media.setPort(qvproto::mediaPort(line));
  media.setInformation(line.title());
  media.clearFormats();
  for (const auto& format : line.formats()) media.addFormat(format.format());
  if (connection != nullptr) media.setConnection(sdpConnectionFrom(*connection));
  MediaAttributes attributes;
  for (const MediaAttrInner& attr : attrs) {
    // An rtpmap is rebuilt from its typed fields; other attributes, directions included, are
    // turned back into text and parsed by addAttribute.
    if (qvproto::isRtpMap(attr)) {
      SdpRtpMap rtpmap;
      rtpmap.setPayloadType(attr.payloadtype());
      rtpmap.setEncodingName(attr.encodingname().c_str());
      rtpmap.setClockRate(static_cast<int>(attr.clockrate()));
      attributes.addRtpMap(rtpmap);
      continue;
    }
    std::string text = qvproto::attributeText(attr);
    // A refused text (an "rtpmap:" without a blank after it) is skipped: the rest still counts.
    (void)attributes.addAttribute(text);
  }
  media.setMediaAttributes(attributes);
  sdp.addMedia(media);
}

}  // namespace

// The session's own connection is required, even if each media line has one. Media that are
// neither audio nor video are passed over without an error.
int QVcallProtobufLayer::SdpToProtobuf(const SdpSession* sdp, SessionDesProtocolInner* out) {
  if (sdp == nullptr || out == nullptr) return kSdpConversionFailed;
  OwnerCreatorInner* origin = out->mutable_origin();
  origin->set_sessionid(static_cast<uint32_t>(sdp->getSessionId()));
  origin->set_sessionversion(static_cast<uint32_t>(sdp->getSessionVersion()));
  origin->set_address(sdp->getAddress());
  const SdpConnection* connection = sdp->getConnection();
  if (connection == nullptr) return kSdpConversionFailed;
  qvproto::setConnection(*out->mutable_connection(), connection->getAddress());

  for (const SdpMedia* media : sdp->getMediaList()) {
    if (media == nullptr) return kSdpConversionFailed;
    if (media->getMediaName() == "audio") {
      sdpMediaToRecord(*media, *out->mutable_audiomedia(),
                       [](SessionDesProtocolInner& r) { return r.mutable_audioconnection(); }, *out,
                       *out->mutable_audioattrs());
    } else if (media->getMediaName() == "video") {
      sdpMediaToRecord(*media, *out->mutable_videomedia(),
                       [](SessionDesProtocolInner& r) { return r.mutable_videoconnection(); }, *out,
                       *out->mutable_videoattrs());
    }
  }
  // Without its audio section the record could not be serialised at all.
  if (!out->has_audiomedia()) return kSdpConversionFailed;
  return 0;
}

// Expects a session without media lines: times are cleared here, but media are only added. A
// missing session connection is accepted, though SdpToProtobuf would refuse such a session.
int QVcallProtobufLayer::ProtobufToSdp(const SessionDesProtocolInner& in, SdpSession* sdp) {
  if (sdp == nullptr) return kSdpConversionFailed;
  sdp->setSessionVersion(static_cast<int>(in.origin().sessionversion()));
  sdp->setAddress(in.origin().address());
  sdp->setSessionId(static_cast<int>(in.origin().sessionid()));
  sdp->setSessionName("callroutegw");
  // In SDP, start and stop both 0 describe a session without time limits; the record carries no
  // times to take instead.
  SdpTime time;
  time.setStart("0");
  time.setStop("0");
  sdp->clearTimes();
  sdp->addTime(time);
  if (in.has_connection()) sdp->setConnection(sdpConnectionFrom(in.connection()));
  // Not guarded by a presence test as video is: SdpToProtobuf does not succeed without an audio
  // section. A null connection leaves the line without an address of its own.
  sdpMediaFromRecord(in.audiomedia(), in.has_audioconnection() ? &in.audioconnection() : nullptr, in.audioattrs(), *sdp);
  if (in.has_videomedia()) {
    sdpMediaFromRecord(in.videomedia(), in.has_videoconnection() ? &in.videoconnection() : nullptr, in.videoattrs(), *sdp);
  }
  return 0;
}
