#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpBandwidth.h"
#include "servicecore/source/call/sdp/SdpConnection.h"

// One "m=" section: media type 1 audio, 2 video, 0 other; transport 1 "RTP/AVP", 2 "UDP".
class SdpMedia {
 public:
  SdpMedia();
  SdpMedia(const SdpMedia& other) : SdpMedia() { *this = other; }
  // Empty format lists of the source leave the target's lists as they were.
  SdpMedia& operator=(const SdpMedia& other);
  ~SdpMedia();

  void setMediaType(int mediaType);
  void setMediaName(const std::string& name);
  int getMediaType() const { return m_mediaType; }
  const std::string& getMediaName() const { return m_mediaName; }
  void setPort(int port) { m_port = port; }
  int getPort() const { return m_port; }
  void setNumberOfPorts(int count) { m_numberOfPorts = count; }
  // Needs the port first: UDP only on 1024..65535, RTP/AVP only on an even port there.
  void setTransport(int transport);
  int getTransport() const { return m_transport; }
  std::string transportString() const;

  void clearFormats();
  void addFormat(int format);
  // Adds the text, and its number when it begins with a decimal number.
  void addFormat(const std::string& format);
  const std::vector<std::string>* getFormats() const { return m_formats.empty() ? nullptr : &m_formats; }
  const std::vector<int>* getFormatNumbers() const { return m_formatNumbers.empty() ? nullptr : &m_formatNumbers; }

  void setMediaAttributes(const MediaAttributes& attributes);
  MediaAttributes* getMediaAttrib() const { return m_mediaAttrib.get(); }
  void setBandwidth(const SdpBandwidth& bandwidth);
  SdpBandwidth* getBandwidth() const { return m_bandwidth.get(); }
  void setConnection(const SdpConnection& connection);
  SdpConnection* getConnection() const { return m_connection.get(); }
  void setEncryptkey(const SdpEncryptkey& key);
  void setInformation(const std::string& information) { m_information = information; }
  const std::string& getInformation() const { return m_information; }

  void encode(std::ostream& out) const;

 private:
  int m_mediaType = 1;
  std::string m_mediaName = "audio";
  int m_port = -1;
  int m_numberOfPorts = 0;
  int m_transport = 1;
  std::vector<std::string> m_formats;
  std::vector<int> m_formatNumbers;
  std::unique_ptr<MediaAttributes> m_mediaAttrib;
  std::unique_ptr<SdpConnection> m_connection;
  std::unique_ptr<SdpBandwidth> m_bandwidth;
  std::unique_ptr<SdpEncryptkey> m_encryptkey;
  std::string m_information;
};
