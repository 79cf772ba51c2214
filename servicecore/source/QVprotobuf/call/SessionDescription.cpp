/*
 * Writes the lines of a session description into protobuf records and reads them back. The helpers
 * keep no state: attributes are appended to the caller's list, so the order of calls is the order
 * of lines.
 */
#include "servicecore/source/QVprotobuf/call/SessionDescription.h"

#include "servicecore/source/QVprotobuf/call/DecimalText.h"

namespace qvproto {
namespace {

constexpr std::string_view kRtpMapName = "rtpmap";

}  // namespace

void setConnection(ConnInfoInner& record, std::string_view address) {
  record.set_networktype("IN");
  record.set_addresstype("IP4");
  record.set_address(std::string(address));
}

void setMediaLine(MediaDesNameAddrInner& record, std::string_view media, int32_t port) {
  record.set_media(std::string(media));
  record.set_port(std::to_string(port));
  record.set_title(std::string(media));
}

// Reading stops at the first non-digit, so "5004/2" gives 5004. No port range is applied: "-5"
// gives -5.
int32_t mediaPort(const MediaDesNameAddrInner& record) {
  return leadingDecimal(record.port());
}

void addRtpMap(MediaAttrs& attrs, int32_t payloadType, std::string_view encodingName, uint32_t clockRate) {
  // The list owns the new element; the pointer serves only to fill it in.
  MediaAttrInner* attr = attrs.Add();
  attr->set_name(std::string(kRtpMapName));
  attr->set_payloadtype(payloadType);
  attr->set_encodingname(std::string(encodingName));
  attr->set_clockrate(clockRate);
}

void addAttribute(MediaAttrs& attrs, std::string_view name, std::string_view value) {
  MediaAttrInner* attr = attrs.Add();
  attr->set_name(std::string(name));
  attr->set_value(std::string(value));
}

// The value stays unset, which is how attributeText knows to return the bare name.
void addDirection(MediaAttrs& attrs, std::string_view direction) {
  attrs.Add()->set_name(std::string(direction));
}

bool isRtpMap(const MediaAttrInner& attr) {
  return attr.name() == kRtpMapName;
}

// Ask isRtpMap first: addRtpMap sets no value, so such an attribute would come out here as just
// "rtpmap".
std::string attributeText(const MediaAttrInner& attr) {
  if (!attr.has_value()) {
    return attr.name();
  }
  std::string text;
  text.reserve(attr.name().size() + 1 + attr.value().size());
  return text.append(attr.name()).append(":").append(attr.value());
}

}  // namespace qvproto
