#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Cuts text at its first delimiter character: returns what comes before it and keeps what comes
// after it in text. Without a delimiter it returns "" and leaves text alone. *last (if given)
// tells which of the two happened.
std::string SplitFirstToken(std::string& text, const std::string& delimiters, bool* last);

// The failure an attribute text can carry; returned, never thrown.
struct SdpExceptions {
  // An rtpmap attribute without a space after "rtpmap:".
  static constexpr int kRtpmapTooFewParts = 2;
  int code = 0;
};

// One "a=name:value" line. Both fields keep at most 255 characters.
struct SdpValueAttribute {
  SdpValueAttribute() = default;
  SdpValueAttribute(const std::string& attributeName, const std::string& attributeValue);

  char name[256] = {};
  char value[256] = {};
};

// One "a=rtpmap:" line.
class SdpRtpMap {
 public:
  void setPayloadType(int payloadType) { m_payloadType = payloadType; }
  int getPayloadType() const { return m_payloadType; }
  // Keeps at most 255 characters.
  void setEncodingName(const char* name);
  const char* getEncodingName() const { return m_encodingName; }
  void setClockRate(int clockRate) { m_clockRate = clockRate; }
  int getClockRate() const { return m_clockRate; }
  void setEncodingParameters(int parameters) { m_encodingParameters = parameters; }
  int getEncodingParameters() const { return m_encodingParameters; }
  void encode(std::ostream& out) const;

 private:
  int m_payloadType = 0;
  char m_encodingName[256] = {};
  int m_clockRate = 0;
  int m_encodingParameters = 0;
};

// The "a=" lines of a session or media: direction flags and name:value attributes.
class SdpAttributes {
 public:
  SdpAttributes() = default;
  SdpAttributes(const SdpAttributes& other) { *this = other; }
  SdpAttributes& operator=(const SdpAttributes& other);
  virtual ~SdpAttributes() = default;

  // A direction word sets its flag; "name:value" adds a value attribute; anything else is dropped.
  void setAttribute(const std::string& text);

  void setRecvonly(bool on) { m_recvonly = on; }
  void setSendonly(bool on) { m_sendonly = on; }
  void setSendrecv(bool on) { m_sendrecv = on; }
  void setInactive(bool on) { m_inactive = on; }
  bool isRecvonly() const { return m_recvonly; }
  bool isSendonly() const { return m_sendonly; }
  bool isSendrecv() const { return m_sendrecv; }
  bool isInactive() const { return m_inactive; }

  void addValueAttribute(std::unique_ptr<SdpValueAttribute> attribute);
  void clearValueAttributes() { m_valueAttributes.clear(); }
  void copyValueAttributes(const SdpAttributes& source);
  const std::vector<std::unique_ptr<SdpValueAttribute>>& valueAttributes() const { return m_valueAttributes; }

  virtual void encode(std::ostream& out) const;

 private:
  bool m_recvonly = false;
  bool m_sendonly = false;
  bool m_sendrecv = false;
  bool m_inactive = false;
  std::vector<std::unique_ptr<SdpValueAttribute>> m_valueAttributes;
};

// The attributes of one media: the base ones plus its rtpmap entries.
class MediaAttributes : public SdpAttributes {
 public:
  MediaAttributes() = default;
  MediaAttributes(const MediaAttributes& other) : SdpAttributes() { *this = other; }
  // Rtpmap entries are replaced only when the source has some.
  MediaAttributes& operator=(const MediaAttributes& other);
  ~MediaAttributes() override = default;

  // Parses one attribute text. An "rtpmap:" text (text is cut to what follows "rtpmap:") adds an
  // rtpmap entry; any other goes to setAttribute. Returns 0, or SdpExceptions::kRtpmapTooFewParts
  // when the rtpmap body has no space (nothing is added then).
  int addAttribute(std::string& text);
  void addRtpMap(const SdpRtpMap& rtpmap) { m_rtpmaps.push_back(std::make_unique<SdpRtpMap>(rtpmap)); }
  void clearRtpMaps() { m_rtpmaps.clear(); }
  const std::vector<std::unique_ptr<SdpRtpMap>>& rtpmaps() const { return m_rtpmaps; }

  void encode(std::ostream& out) const override;

 private:
  std::vector<std::unique_ptr<SdpRtpMap>> m_rtpmaps;
};
