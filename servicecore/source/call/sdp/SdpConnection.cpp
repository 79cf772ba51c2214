/*
 * Holds and writes one "c=" line, where a multicast part, once created, takes the place of the
 * plain address in the output.
 */
#include "servicecore/source/call/sdp/SdpConnection.h"

SdpConnection& SdpConnection::operator=(const SdpConnection& other) {
  if (this == &other) return *this;
  m_networkType = other.m_networkType;
  m_addressType = other.m_addressType;
  if (other.m_multicast) {
    // Assigns into the target's own multicast part, creating it if needed, so the two objects
    // never share one.
    multicast() = *other.m_multicast;
  } else {
    m_multicast.reset();
    m_address = other.m_address;
  }
  return *this;
}

SdpMulticast& SdpConnection::multicast() {
  if (!m_multicast) m_multicast = std::make_unique<SdpMulticast>();
  return *m_multicast;
}

std::string SdpConnection::networkTypeString() const { return m_networkType == 1 ? "IN" : ""; }

std::string SdpConnection::addressTypeString() const {
  if (m_addressType == 2) return "IP6";
  if (m_addressType == 1) return "IP4";
  return "";
}

void SdpConnection::encode(std::ostream& out) const {
  out << "c=" << networkTypeString() << ' ' << addressTypeString() << ' ';
  if (m_multicast) {
    out << m_multicast->address << '/' << m_multicast->ttl;
    // The address count is left out at 0: ttl 127 gives "address/127", and a count of 3 gives
    // "address/127/3".
    if (m_multicast->numberOfAddresses > 0) out << '/' << m_multicast->numberOfAddresses;
  } else {
    out << m_address;
  }
  out << "\r\n";
}
