#include "servicecore/source/http/http_C.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/base/clock.h"

namespace {

struct Status {
  int32_t code;
  const char* reason;
};

constexpr Status kStatuses[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {500, "Internal Server Error"},
    {501, "Billing Failed"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {511, "Illegal User Status"},
    {512, "Exceed Max Downloads Limit"},
    {513, "Exceed Max Billing Money this Period"},
};
static_assert(std::size(kStatuses) == 43);

constexpr const char* kMethodNames[] = {"GET", "PUT", "DELETE", "POST"};

bool isTrimmed(char c) { return c >= 1 && c <= 32; }

bool startsWithNoCase(std::string_view line, std::string_view name) {
  return line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0;
}

int32_t decimal(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void appendLine(std::string& out, const char* name, const char* value) {
  if (!value) return;
  out += name;
  out += value;
  out += "\r\n";
}

}  // namespace

void HttpMessage::set(Text& field, const char* value) {
  if (!value) return;
  std::string_view text(value);
  while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
  field.emplace(text);
}

void HttpMessage::SetContentData(const char* data, int32_t length) {
  if (!data) return;
  if (length == -1) length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(data), INT32_MAX));
  contentLength_ = length;
  if (length <= 0) {
    body_.reset();
  } else if (strncasecmp(data, kHttpLengthOnlyBody, sizeof kHttpLengthOnlyBody) == 0) {
    body_.emplace(kHttpLengthOnlyBody);
  } else {
    body_.emplace(data, static_cast<std::size_t>(length));
  }
}

bool HttpMessage::HasLengthOnlyBody() const {
  return body_ && strcasecmp(body_->c_str(), kHttpLengthOnlyBody) == 0;
}

void HttpMessage::AppendHeaders(std::string& out) const {
  appendLine(out, "Accept:", get(accept_));
  appendLine(out, "WWW-Authenticate:", get(authenticate_));
  appendLine(out, "Authorization:", get(authorization_));
  appendLine(out, "Host:", get(host_));
  appendLine(out, "Agent:", get(agent_));
  appendLine(out, "Server:", get(server_));
  appendLine(out, "Range:", get(range_));
  appendLine(out, "Content-Range:", get(contentRange_));
  appendLine(out, "Accept-Ranges:", get(acceptRanges_));
  appendLine(out, "zqk_params:", get(zqkParams_));
  appendLine(out, "Connection:", connection_ ? connection_->c_str() : "close");
  appendLine(out, "Content-Type:", contentType_ ? contentType_->c_str() : "text/plain");
  out += "Content-Length:" + std::to_string(body_ ? contentLength_ : 0) + "\r\n";
}

void HttpMessage::ReadHeaderLine(std::string_view line) {
  struct Reader {
    std::string_view name;
    void (HttpMessage::*setter)(const char*);
  };
  static constexpr Reader kReaders[] = {
      {"content-type:", &HttpMessage::SetContentType},
      {"Agent:", &HttpMessage::SetAgentData},
      {"User-Agent:", &HttpMessage::SetUserAgentData},
      {"Authorization:", &HttpMessage::SetAuthorizationData},
      {"X-Up-Calling-Line-ID:", &HttpMessage::SetMobileNumData},
      {"Transfer-Encoding:", &HttpMessage::SetTransferEncodingData},
      {"Range:", &HttpMessage::SetRange},
      {"Content-Range:", &HttpMessage::SetContentRange},
      {"Accept-Ranges:", &HttpMessage::SetAcceptRanges},
      {"zqk_params:", &HttpMessage::SetZqkParams},
      {"Connection:", &HttpMessage::SetConnection},
  };
  for (const Reader& reader : kReaders) {
    if (startsWithNoCase(line, reader.name)) {
      (this->*reader.setter)(std::string(line.substr(reader.name.size())).c_str());
      return;
    }
  }
  constexpr std::string_view kContentLength = "content-length:";
  if (startsWithNoCase(line, kContentLength)) {
    contentLength_ = decimal(std::string(line.substr(kContentLength.size())));
  }
}

bool HttpMessage::ParseHeaders(std::string_view text) {
  const std::size_t blank = text.find("\r\n\r\n");
  if (blank == std::string_view::npos || blank + 4 > kMaxHead) return false;

  // Lines end at a CR; only a CR followed by LF hands its line on. The character after every CR
  // is skipped. The walk ends at the CR that opens the blank line.
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= blank;) {
    if (text[i] != '\r') {
      ++i;
      continue;
    }
    if (text[i + 1] == '\n') ReadHeaderLine(text.substr(lineStart, i - lineStart));
    if (i >= blank) break;
    i += 2;
    lineStart = i;
  }

  const std::size_t bodyStart = blank + 4;
  const std::string_view rest = text.substr(bodyStart);
  std::size_t bodyLength;
  if (contentLength_ == -1) {
    bodyLength = std::min(rest.find('\0'), rest.size());
  } else {
    bodyLength = std::min<std::size_t>(std::max(contentLength_, 0), rest.size());
  }
  const std::string body(rest.substr(0, bodyLength));
  SetContentData(body.c_str(), static_cast<int32_t>(bodyLength));
  return true;
}

void HttpRequest::SetMethod(int32_t method) {
  if (method >= HTTP_METHOD_GET && method <= HTTP_METHOD_POST) method_ = method;
}

void HttpRequest::SetURI(const char* uri) {
  if (uri) uri_.emplace(uri);
}

int HttpRequest::BuildRequest(std::string& request) const {
  request.clear();
  if (method_ < 0) return -1;
  if (!uri_) return -2;

  const auto now = static_cast<time_t>(std::floor(foundation::clock().now()));
  tm local{};
  localtime_r(&now, &local);
  char date[32] = {};
  asctime_r(&local, date);
  date[std::strcspn(date, "\n")] = '\0';

  request.reserve(512 + (GetContentData() ? static_cast<std::size_t>(GetContentLength()) : 0));
  request += kMethodNames[method_];
  request += ' ';
  request += *uri_;
  request += " HTTP/1.1\r\n";
  request += "Date:";
  request += date;
  request += "\r\n";
  AppendHeaders(request);
  request += "\r\n";
  if (const char* body = GetContentData(); body && !HasLengthOnlyBody()) {
    request.append(body, static_cast<std::size_t>(GetContentLength()));
  }
  return 0;
}

const char* HttpResponse::ReasonPhrase(int32_t statusCode) {
  for (const Status& status : kStatuses) {
    if (status.code == statusCode) return status.reason;
  }
  return nullptr;
}

int HttpResponse::Parse(const char* text, std::size_t size) {
  if (!text) return -1;
  const std::string_view received(text, size);

  // The status line: a word, the code, a word; each word at most 255 characters.
  const std::string start(received.substr(0, 600));
  char version[256] = {};
  char reason[256] = {};
  int32_t code = 0;
  if (std::sscanf(start.c_str(), "%255s %d %255s", version, &code, reason) < 2 ||
      !ReasonPhrase(code)) {
    return -3;
  }
  if (received.find("\r\n\r\n") == std::string_view::npos) return -5;

  // Read into a copy so that a failure leaves this response as it was.
  HttpResponse parsed = *this;
  if (!parsed.ParseHeaders(received)) return -6;
  *this = std::move(parsed);
  statusCode_ = code;
  return 0;
}
