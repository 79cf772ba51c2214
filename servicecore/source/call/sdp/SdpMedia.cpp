/*
 * Builds one media section by copying in its parts and writes it as SDP lines. The port,
 * transport, name and format lists form the "m=" line, and the optional parts follow only when
 * they have been set. Each optional part is owned by its section, so setters and assignment copy
 * values and never share pointers. The port has to be set before the transport, because the
 * transport is checked against it.
 */
#include "servicecore/source/call/sdp/SdpMedia.h"

#include <cstdlib>

namespace {

// Copies an optional part: the target gets its own when the source has one, loses it otherwise.
template <class Part>
void sdpCopyOptional(std::unique_ptr<Part>& target, const std::unique_ptr<Part>& source) {
  if (!source) {
    target.reset();
    return;
  }
  // An existing part is assigned into, not replaced, so a pointer handed out earlier by
  // getConnection() or getBandwidth() stays valid here; the reset above ends it.
  if (!target) target = std::make_unique<Part>();
  *target = *source;
}

}  // namespace

SdpMedia::SdpMedia() : m_formats{"0"}, m_formatNumbers{0} {}

SdpMedia::~SdpMedia() = default;

SdpMedia& SdpMedia::operator=(const SdpMedia& other) {
  if (this == &other) return *this;
  m_mediaType = other.m_mediaType;
  m_mediaName = other.m_mediaName;
  m_port = other.m_port;
  m_numberOfPorts = other.m_numberOfPorts;
  m_transport = other.m_transport;
  m_information = other.m_information;
  if (!other.m_formats.empty()) {
    m_formats = other.m_formats;
    if (!other.m_formatNumbers.empty()) m_formatNumbers = other.m_formatNumbers;
    else m_formatNumbers.clear();
  }
  sdpCopyOptional(m_mediaAttrib, other.m_mediaAttrib);
  sdpCopyOptional(m_connection, other.m_connection);
  sdpCopyOptional(m_bandwidth, other.m_bandwidth);
  sdpCopyOptional(m_encryptkey, other.m_encryptkey);
  return *this;
}

void SdpMedia::setMediaType(int mediaType) {
  m_mediaType = mediaType;
  m_mediaName = mediaType == 1 ? "audio" : mediaType == 2 ? "video" : "unknown";
}

void SdpMedia::setMediaName(const std::string& name) {
  m_mediaName = name;
  m_mediaType = name == "audio" ? 1 : name == "video" ? 2 : 0;
}

void SdpMedia::setTransport(int transport) {
  // The port starts at -1, so a call made before setPort() changes nothing and the transport keeps
  // its earlier value. With port 5004 both transports are accepted, with 5005 only 2.
  if (m_port < 1024 || m_port > 65535) return;
  if (transport == 2 || (transport == 1 && m_port % 2 == 0)) m_transport = transport;
}

std::string SdpMedia::transportString() const {
  if (m_transport == 1) return "RTP/AVP";
  if (m_transport == 2) return "UDP";
  return "";
}

void SdpMedia::clearFormats() {
  m_formats.clear();
  m_formatNumbers.clear();
}

void SdpMedia::addFormat(int format) {
  m_formats.push_back(std::to_string(format));
  m_formatNumbers.push_back(format);
}

// "96" adds to both lists, while "abc" adds only its text. The lists can therefore differ in
// length, and an index into one must not be used for the other.
void SdpMedia::addFormat(const std::string& format) {
  m_formats.push_back(format);
  const std::string head = format.substr(0, 15);
  char* end = nullptr;
  const long number = std::strtol(head.c_str(), &end, 10);
  if (end != head.c_str()) m_formatNumbers.push_back(static_cast<int>(number));
}

void SdpMedia::setMediaAttributes(const MediaAttributes& attributes) {
  if (!m_mediaAttrib) m_mediaAttrib = std::make_unique<MediaAttributes>();
  *m_mediaAttrib = attributes;
}

void SdpMedia::setBandwidth(const SdpBandwidth& bandwidth) {
  if (!m_bandwidth) m_bandwidth = std::make_unique<SdpBandwidth>();
  *m_bandwidth = bandwidth;
}

void SdpMedia::setConnection(const SdpConnection& connection) {
  if (!m_connection) m_connection = std::make_unique<SdpConnection>();
  *m_connection = connection;
}

void SdpMedia::setEncryptkey(const SdpEncryptkey& key) {
  if (!m_encryptkey) m_encryptkey = std::make_unique<SdpEncryptkey>();
  *m_encryptkey = key;
}

// The line order m, i, c, b, k and then attributes is the one SDP prescribes for a media section,
// so a new line type has to go in at its own place.
void SdpMedia::encode(std::ostream& out) const {
  out << "m=" << m_mediaName << ' ' << m_port;
  if (m_numberOfPorts > 0) out << '/' << m_numberOfPorts;
  out << ' ' << transportString();
  for (const std::string& format : m_formats) out << ' ' << format;
  out << "\r\n";
  if (!m_information.empty()) out << "i=" << m_information << "\r\n";
  if (m_connection) m_connection->encode(out);
  if (m_bandwidth) m_bandwidth->encode(out);
  if (m_encryptkey) m_encryptkey->encode(out);
  if (m_mediaAttrib) m_mediaAttrib->encode(out);
}
