#pragma once

#include <memory>
#include <ostream>
#include <string>

// The multicast part of a "c=" line.
struct SdpMulticast {
  std::string address;
  int ttl = 0;
  int numberOfAddresses = 0;
};

// One "c=" line: network type 1 "IN"; address type 1 "IP4", 2 "IP6".
class SdpConnection {
 public:
  SdpConnection() = default;
  SdpConnection(const SdpConnection& other) { *this = other; }
  // With a multicast source only the multicast part is copied, not the plain address.
  SdpConnection& operator=(const SdpConnection& other);

  void setAddress(const std::string& address) { m_address = address; }
  void setAddressType(int addressType) { m_addressType = addressType; }
  std::string getAddress() const { return m_address; }
  int getAddressType() const { return m_addressType; }
  int getNetworkType() const { return m_networkType; }
  SdpMulticast* getMulticast() const { return m_multicast.get(); }
  // Creates the multicast part on first use.
  SdpMulticast& multicast();

  std::string networkTypeString() const;
  std::string addressTypeString() const;
  void encode(std::ostream& out) const;

 private:
  int m_networkType = 1;
  int m_addressType = 1;
  std::string m_address = "0.0.0.0";
  std::unique_ptr<SdpMulticast> m_multicast;
};
