/*
 * Collects the parts of a session description and turns them into SDP text on request. Setters
 * store copies, and encode() passes them through write(), which lets each part write its own lines
 * into one stream. A validity flag decides whether there is any text at all: it starts false, some
 * setters raise it, and clearing the times lowers it. Media are owned by the session and handed
 * out as plain pointers.
 */
#include "servicecore/source/call/sdp/SdpSession.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>

namespace {

// Seconds from 1900 to 1970: 70 years of 365 days plus 17 leap days are 25567 days, times 86400.
constexpr uint64_t kSdpNtpEpochOffset = 2208988800ULL;

}  // namespace

uint32_t SdpNtpSeconds() {
  // The sum is made in 64 bits and then cut, so the result wraps to 0 once it reaches 2^32.
  return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + kSdpNtpEpochOffset);
}

SdpTime::SdpTime() : m_start(std::to_string(SdpNtpSeconds())) {}

void SdpTime::encode(std::ostream& out) const {
  out << "t=" << m_start << ' ' << m_stop << "\r\n";
  for (const SdpRepeatTime& repeat : m_repeats) {
    out << "r=" << repeat.interval << ' ' << repeat.duration;
    for (const std::string& offset : repeat.offsets) out << ' ' << offset;
    out << "\r\n";
  }
}

// The version copies the id, which works because m_sessionId is declared first and so is
// initialized first. One default time gives the text its "t=" line from the start.
SdpSession::SdpSession() : m_sessionId(SdpNtpSeconds()), m_sessionVersion(m_sessionId), m_times(1) {}

SdpSession::~SdpSession() = default;

void SdpSession::setUserName(const std::string& userName) {
  m_userName = userName;
  m_valid = true;
}

void SdpSession::setSessionId(int sessionId) {
  // Ids from the NTP clock can exceed the int range, so getSessionId() may return a negative
  // number. The cast here restores it: -1 becomes 4294967295 again.
  m_sessionId = static_cast<uint32_t>(sessionId);
  m_valid = true;
}

void SdpSession::setSessionVersion(int sessionVersion) {
  m_sessionVersion = static_cast<uint32_t>(sessionVersion);
  m_valid = true;
}

void SdpSession::setConnection(const SdpConnection& connection) {
  if (!m_connection) m_connection = std::make_unique<SdpConnection>();
  *m_connection = connection;
}

void SdpSession::clearTimes() {
  m_times.clear();
  m_valid = false;
}

void SdpSession::addTime(const SdpTime& time) {
  m_times.push_back(time);
  m_valid = true;
}

void SdpSession::addMedia(const SdpMedia& media) {
  auto copy = std::make_unique<SdpMedia>();
  *copy = media;
  // Each media lives in its own allocation, so pointers from getMediaList() survive later
  // additions, but not clearMedia() or the end of the session.
  m_media.push_back(std::move(copy));
}

std::vector<SdpMedia*> SdpSession::getMediaList() const {
  std::vector<SdpMedia*> list;
  list.reserve(m_media.size());
  for (const auto& media : m_media) list.push_back(media.get());
  return list;
}

std::string SdpSession::encode() {
  m_textBuffer[0] = '\0';
  if (m_valid) {
    std::ostringstream out;
    write(out);
    const std::string text = out.str();
    // One byte is kept for the NUL: a text of 1500 bytes keeps 1023, and the cut may fall inside a
    // line.
    const std::size_t kept = std::min(text.size(), kTextLimit - 1);
    std::memcpy(m_textBuffer, text.data(), kept);
    m_textBuffer[kept] = '\0';
  }
  return std::string(m_textBuffer);
}

// The lines follow the order SDP prescribes, with the media sections last, since whatever follows
// an "m=" line belongs to that media.
void SdpSession::write(std::ostream& out) const {
  out << "v=" << m_version << "\r\n";
  out << "o=" << m_userName << ' ' << m_sessionId << ' ' << m_sessionVersion << ' '
      << (m_networkType == 1 ? "IN" : "") << ' ' << (m_addressType == 2 ? "IP6" : "IP4") << ' ' << m_address << "\r\n";
  out << "s=" << m_sessionName << "\r\n";
  if (!m_information.empty()) out << "i=" << m_information << "\r\n";
  if (!m_uri.empty()) out << "u=" << m_uri << "\r\n";
  for (const std::string& email : m_emails) out << "e=" << email << "\r\n";
  for (const std::string& phone : m_phones) out << "p=" << phone << "\r\n";
  if (m_connection) m_connection->encode(out);
  if (m_bandwidth) m_bandwidth->encode(out);
  for (const SdpTime& time : m_times) time.encode(out);
  if (!m_timeZones.empty()) {
    out << "z=";
    for (std::size_t i = 0; i < m_timeZones.size(); ++i) {
      if (i > 0) out << ' ';
      out << m_timeZones[i].adjustmentTime << ' ' << m_timeZones[i].offset;
    }
    out << "\r\n";
  }
  if (m_encryptkey) m_encryptkey->encode(out);
  if (m_attributes) m_attributes->encode(out);
  for (const auto& media : m_media) media->encode(out);
}
