#pragma once

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"

#include <cstdint>
#include <string>
#include <string_view>

// Lines of a session description in their record form (SessionDesProtocolInner and its parts),
// as the call layer writes them before sending an event and reads them on receipt. Fields these
// helpers do not cover are set and read directly: origin (sessionId, sessionVersion, address),
// and the formats of a media line (format, a payload type as decimal text).
namespace qvproto {

// A connection line: "IN", "IP4" and `address`, the only network and address types carried.
void setConnection(ConnInfoInner& record, std::string_view address);

// A media line: the media name ("audio" or "video"), the port as decimal text, and the name again
// as the title. Formats are added after it, in the order of the line.
void setMediaLine(MediaDesNameAddrInner& record, std::string_view media, int32_t port);

// The port of a received media line: the decimal number at the start of its text, 0 without one.
int32_t mediaPort(const MediaDesNameAddrInner& record);

// A section's attribute lines go in this order: RTP maps, then other attributes, then at most
// one direction.
using MediaAttrs = google::protobuf::RepeatedPtrField<MediaAttrInner>;

// "rtpmap" with payload type, encoding name and clock rate; encoding parameters (a channel count)
// are not carried.
void addRtpMap(MediaAttrs& attrs, int32_t payloadType, std::string_view encodingName, uint32_t clockRate);

// Any other attribute: its name and value, the value present also when empty.
void addAttribute(MediaAttrs& attrs, std::string_view name, std::string_view value);

// A direction line: "sendrecv", "sendonly", "recvonly" or "inactive", the name alone.
void addDirection(MediaAttrs& attrs, std::string_view direction);

bool isRtpMap(const MediaAttrInner& attr);

// The text a received attribute other than an RTP map stands for: its name, then ":" and the
// value when one is present (an empty one included).
std::string attributeText(const MediaAttrInner& attr);

}  // namespace qvproto
