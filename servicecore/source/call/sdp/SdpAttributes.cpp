/*
 * Turns the text of SDP "a=" lines into stored attributes and writes them back as lines.
 * MediaAttributes::addAttribute takes the text first, keeps rtpmap entries itself and passes the
 * rest to the base class, which sorts it into direction flags and name:value pairs. Parsing rests
 * on SplitFirstToken, which cuts pieces off the front of a string. Copies are deep, since each
 * object owns its entries through unique_ptr.
 */
#include "servicecore/source/call/sdp/SdpAttributes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Each character of delimiters counts on its own, not the string as a whole. A leading delimiter
// also returns "", so only *last tells an empty first piece from a missing delimiter.
std::string SplitFirstToken(std::string& text, const std::string& delimiters, bool* last) {
  const std::size_t at = text.find_first_of(delimiters);
  if (at == std::string::npos) {
    if (last != nullptr) *last = true;
    return std::string();
  }
  std::string head = text.substr(0, at);
  text.erase(0, at + 1);
  if (last != nullptr) *last = false;
  return head;
}

namespace {

// Every piece of text between delimiters, empty pieces included; at least one.
std::vector<std::string> sdpSplitAll(std::string text, const std::string& delimiters) {
  // Splitting "a::b" at ":" gives "a", "" and "b". In the last round the remainder is still in
  // text, so that is what gets stored.
  std::vector<std::string> parts;
  bool last = false;
  while (!last) {
    std::string part = SplitFirstToken(text, delimiters, &last);
    parts.push_back(last ? text : std::move(part));
  }
  return parts;
}

// Copies at most 255 characters and always ends the field with NUL.
void sdpCopyField(char (&field)[256], const char* text) {
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

// Follows strtol: "8000x" gives 8000, and text without leading digits gives 0.
int sdpDecimal(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

SdpValueAttribute::SdpValueAttribute(const std::string& attributeName, const std::string& attributeValue) {
  sdpCopyField(name, attributeName.c_str());
  sdpCopyField(value, attributeValue.c_str());
}

void SdpRtpMap::setEncodingName(const char* name) { sdpCopyField(m_encodingName, name != nullptr ? name : ""); }

void SdpRtpMap::encode(std::ostream& out) const {
  out << "a=rtpmap:" << m_payloadType << ' ' << m_encodingName << '/' << m_clockRate;
  if (m_encodingParameters > 0) out << '/' << m_encodingParameters;
  out << "\r\n";
}

SdpAttributes& SdpAttributes::operator=(const SdpAttributes& other) {
  if (this == &other) return *this;
  m_recvonly = other.m_recvonly;
  m_sendonly = other.m_sendonly;
  m_sendrecv = other.m_sendrecv;
  m_inactive = other.m_inactive;
  copyValueAttributes(other);
  return *this;
}

// With "fmtp:97 a:b" the name is "fmtp" and the value "97 a:b". Flags are only ever switched on
// here, so two different direction words leave both set.
void SdpAttributes::setAttribute(const std::string& text) {
  std::vector<std::string> parts = sdpSplitAll(text, ":");
  if (parts.size() == 1) {
    const std::string& word = parts.front();
    if (word == "recvonly") m_recvonly = true;
    else if (word == "sendrecv") m_sendrecv = true;
    else if (word == "sendonly") m_sendonly = true;
    else if (word == "inactive") m_inactive = true;
    return;
  }
  // The value is everything after the first colon, colons and all.
  addValueAttribute(std::make_unique<SdpValueAttribute>(parts.front(), text.substr(parts.front().size() + 1)));
}

void SdpAttributes::addValueAttribute(std::unique_ptr<SdpValueAttribute> attribute) {
  if (attribute) m_valueAttributes.push_back(std::move(attribute));
}

// Without the self check, clear() would destroy the very entries about to be copied.
void SdpAttributes::copyValueAttributes(const SdpAttributes& source) {
  if (this == &source) return;
  m_valueAttributes.clear();
  for (const auto& attribute : source.m_valueAttributes) m_valueAttributes.push_back(std::make_unique<SdpValueAttribute>(*attribute));
}

// Writes at most one direction line; if several flags are set, the first in this order wins.
void SdpAttributes::encode(std::ostream& out) const {
  if (m_recvonly) out << "a=recvonly\r\n";
  else if (m_sendonly) out << "a=sendonly\r\n";
  else if (m_sendrecv) out << "a=sendrecv\r\n";
  else if (m_inactive) out << "a=inactive\r\n";
  for (const auto& attribute : m_valueAttributes) out << "a=" << attribute->name << ':' << attribute->value << "\r\n";
}

MediaAttributes& MediaAttributes::operator=(const MediaAttributes& other) {
  if (this == &other) return *this;
  SdpAttributes::operator=(other);
  // Value attributes, by contrast, were already replaced above, even by an empty list.
  if (!other.m_rtpmaps.empty()) {
    m_rtpmaps.clear();
    for (const auto& rtpmap : other.m_rtpmaps) addRtpMap(*rtpmap);
  }
  return *this;
}

// For "rtpmap:97 opus/48000/2" the body splits into "97" and "opus/48000/2", giving payload 97,
// name opus, clock rate 48000 and parameters 2.
int MediaAttributes::addAttribute(std::string& text) {
  static const std::string kRtpmap = "rtpmap:";
  const std::size_t at = text.find(kRtpmap);
  if (at == std::string::npos) {
    setAttribute(text);
    return 0;
  }
  text.erase(0, at + kRtpmap.size());
  const std::vector<std::string> parts = sdpSplitAll(text, " ");
  if (parts.size() < 2) return SdpExceptions::kRtpmapTooFewParts;

  SdpRtpMap rtpmap;
  rtpmap.setPayloadType(sdpDecimal(parts[0]));
  const std::vector<std::string> encoding = sdpSplitAll(parts[1], "/");
  rtpmap.setEncodingName(encoding[0].c_str());
  // Absent pieces keep the default 0, so "PCMU/8000" has no parameters and encode leaves that part
  // out.
  if (encoding.size() > 1) rtpmap.setClockRate(sdpDecimal(encoding[1]));
  if (encoding.size() > 2) rtpmap.setEncodingParameters(sdpDecimal(encoding[2]));
  addRtpMap(rtpmap);
  return 0;
}

void MediaAttributes::encode(std::ostream& out) const {
  for (const auto& rtpmap : m_rtpmaps) rtpmap->encode(out);
  SdpAttributes::encode(out);
}
