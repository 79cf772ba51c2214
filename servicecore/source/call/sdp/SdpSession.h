#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpBandwidth.h"
#include "servicecore/source/call/sdp/SdpConnection.h"
#include "servicecore/source/call/sdp/SdpMedia.h"

// The current time in seconds since 1900 (the NTP epoch), cut to 32 bits.
uint32_t SdpNtpSeconds();

// One "r=" line.
struct SdpRepeatTime {
  std::string interval;
  std::string duration;
  std::vector<std::string> offsets;
};

// One "z=" entry.
struct SdpTimeZone {
  std::string adjustmentTime;
  std::string offset;
};

// One "t=" line with its "r=" lines; starts now and never stops.
class SdpTime {
 public:
  SdpTime();

  void setStart(const std::string& start) { m_start = start; }
  void setStop(const std::string& stop) { m_stop = stop; }
  const std::string& getStart() const { return m_start; }
  const std::string& getStop() const { return m_stop; }
  std::vector<SdpRepeatTime>& repeats() { return m_repeats; }
  void encode(std::ostream& out) const;

 private:
  std::string m_start;
  std::string m_stop = "0";
  std::vector<SdpRepeatTime> m_repeats;
};

// A whole session description in memory. It writes itself as SDP text for the logs; it is never
// parsed from text (descriptions travel in structured form).
class SdpSession {
 public:
  // The text of encode() is cut to this many bytes, its terminating NUL included.
  static constexpr std::size_t kTextLimit = 1024;

  SdpSession();
  SdpSession(const SdpSession&) = delete;
  SdpSession& operator=(const SdpSession&) = delete;
  ~SdpSession();

  // The SDP text, "" while the session is not valid, cut to kTextLimit - 1 characters.
  std::string encode();

  bool isValid() const { return m_valid; }
  void setUserName(const std::string& userName);
  void setSessionId(int sessionId);
  void setSessionVersion(int sessionVersion);
  int getSessionId() const { return static_cast<int>(m_sessionId); }
  int getSessionVersion() const { return static_cast<int>(m_sessionVersion); }
  const std::string& getUserName() const { return m_userName; }
  void setAddress(const std::string& address) { m_address = address; }
  std::string getAddress() const { return m_address; }
  void setSessionName(const char* name) { m_sessionName = name != nullptr ? name : ""; }
  const std::string& getSessionName() const { return m_sessionName; }
  void setInformation(const std::string& information) { m_information = information; }
  void setUri(const std::string& uri) { m_uri = uri; }

  void setConnection(const SdpConnection& connection);
  SdpConnection* getConnection() const { return m_connection.get(); }

  void clearTimes();
  void addTime(const SdpTime& time);
  const std::vector<SdpTime>& getTimes() const { return m_times; }

  void addMedia(const SdpMedia& media);
  // The session keeps ownership of the media.
  std::vector<SdpMedia*> getMediaList() const;
  void clearMedia() { m_media.clear(); }

 private:
  void write(std::ostream& out) const;

  char m_textBuffer[4096] = {};
  bool m_valid = false;
  int m_version = 0;
  std::string m_userName = "-";
  uint32_t m_sessionId;
  uint32_t m_sessionVersion;
  int m_networkType = 1;  // "IN", the only one
  int m_addressType = 1;  // 1 "IP4", 2 "IP6"
  std::string m_address = "0.0.0.0";
  std::string m_sessionName = "-";
  std::string m_information;
  std::string m_uri;
  std::vector<std::string> m_emails;
  std::vector<std::string> m_phones;
  std::unique_ptr<SdpConnection> m_connection;
  std::unique_ptr<SdpBandwidth> m_bandwidth;
  std::vector<SdpTime> m_times;
  std::vector<SdpTimeZone> m_timeZones;
  std::unique_ptr<SdpEncryptkey> m_encryptkey;
  std::unique_ptr<SdpAttributes> m_attributes;
  std::vector<std::unique_ptr<SdpMedia>> m_media;
};
