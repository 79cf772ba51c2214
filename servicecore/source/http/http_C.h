#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The HTTP/1.1 text of the file client: a request written as one text (request line, a fixed set
// of header lines, the body) and a response read from one received buffer (status line, the same
// set of headers, the body). No sockets, chunking or persistent connections: the file client
// sends the built text and hands over a whole response.

// A body of this text (any case) announces its content length without being part of the built
// text: the caller sends the body itself after the head.
constexpr char kHttpLengthOnlyBody[] = "TRestClient(NoDataOnlyLenth)";

// Headers shared by requests and responses. Every text is stored trimmed (characters 1 to 32
// removed at both ends) and replaced by its setter; an unset text reads as null. Setters ignore a
// null text.
class HttpMessage {
 public:
  void SetContentType(const char* contentType) { set(contentType_, contentType); }
  void SetAgentData(const char* strAgentData) { set(agent_, strAgentData); }
  void SetUserAgentData(const char* strUserAgentData) { set(userAgent_, strUserAgentData); }
  void SetHost(const char* strHost) { set(host_, strHost); }
  void SetAuthorizationData(const char* strAuthorizaionData) {
    set(authorization_, strAuthorizaionData);
  }
  void SetMobileNumData(const char* strMobileNumData) { set(mobileNumber_, strMobileNumData); }
  void SetTransferEncodingData(const char* strTransferEncoding) {
    set(transferEncoding_, strTransferEncoding);
  }
  void SetAccept(const char* strAccept) { set(accept_, strAccept); }
  void SetRange(const char* strRange) { set(range_, strRange); }
  void SetContentRange(const char* strContentRange) { set(contentRange_, strContentRange); }
  void SetAcceptRanges(const char* strAcceptRanges) { set(acceptRanges_, strAcceptRanges); }
  void SetZqkParams(const char* strZqkParams) { set(zqkParams_, strZqkParams); }
  void SetConnection(const char* strConnection) { set(connection_, strConnection); }

  // The body: length bytes of data (-1: the text length of data). The content length becomes
  // length; 0 or less stores no body. The length-only marker is stored as itself.
  void SetContentData(const char* data, int32_t length);

  const char* GetContentData() const { return get(body_); }
  int32_t GetContentLength() const { return contentLength_; }
  bool HasLengthOnlyBody() const;
  const char* GetContentType() const { return get(contentType_); }
  const char* GetAgentData() const { return get(agent_); }
  const char* GetUserAgentData() const { return get(userAgent_); }
  const char* GetHost() const { return get(host_); }
  const char* GetAuthorizationData() const { return get(authorization_); }
  const char* GetMobileNumData() const { return get(mobileNumber_); }
  const char* GetTransferEncodingData() const { return get(transferEncoding_); }
  const char* GetAccept() const { return get(accept_); }
  const char* GetRange() const { return get(range_); }
  const char* GetContentRange() const { return get(contentRange_); }
  const char* GetAcceptRanges() const { return get(acceptRanges_); }
  const char* GetZqkParams() const { return get(zqkParams_); }
  const char* GetConnection() const { return get(connection_); }

 protected:
  using Text = std::optional<std::string>;

  // Reads the header lines and the body of a received text; false when the head has no end
  // within size or is longer than kMaxHead.
  bool ParseHeaders(std::string_view text);
  // Appends the header lines this message writes, in their fixed order.
  void AppendHeaders(std::string& out) const;

  static constexpr std::size_t kMaxHead = 1024;

 private:
  static void set(Text& field, const char* value);
  static const char* get(const Text& field) { return field ? field->c_str() : nullptr; }
  void ReadHeaderLine(std::string_view line);

  Text contentType_;
  Text body_;
  Text agent_;
  Text userAgent_;
  Text server_;  // written when set; nothing sets it
  Text host_;
  Text authenticate_;  // written when set; nothing sets it
  Text authorization_;
  Text mobileNumber_;
  Text transferEncoding_;
  Text accept_;
  Text range_;
  Text contentRange_;
  Text acceptRanges_;
  Text zqkParams_;
  Text connection_;
  int32_t contentLength_ = -1;
};

enum HttpMethod : int32_t {
  HTTP_METHOD_GET = 0,
  HTTP_METHOD_PUT = 1,
  HTTP_METHOD_DELETE = 2,
  HTTP_METHOD_POST = 3,
};

class HttpRequest : public HttpMessage {
 public:
  // One of the four methods; any other value is ignored.
  void SetMethod(int32_t method);
  // A copy, not trimmed; null is ignored.
  void SetURI(const char* uri);

  // Writes the whole request (head, then the body unless it is the length-only marker) into
  // request: 0; -1 when no method is set, -2 when no URI is set (request left empty).
  int BuildRequest(std::string& request) const;

 private:
  int32_t method_ = -1;
  Text uri_;
};

class HttpResponse : public HttpMessage {
 public:
  // Reads status, headers and body out of size bytes of text: 0; -1 null text; -3 a status code
  // not in the table (or none); -5 no blank line "\r\n\r\n"; -6 a head that cannot be read or is
  // longer than 1024 bytes. A failed parse changes nothing.
  int Parse(const char* text, std::size_t size);
  int32_t GetStatusCode() const { return statusCode_; }

  // The reason text of a known status code, or null.
  static const char* ReasonPhrase(int32_t statusCode);

 private:
  int32_t statusCode_ = 0;
};
