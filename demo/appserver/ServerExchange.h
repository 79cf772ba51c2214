#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/http_message.h"

// What the stand-ins for the application server (LoopbackAppServer over real HTTP,
// FakeAppServer over the recording transport) share: reading a request as the server does and
// writing its replies. Both carry the app's requests to these; neither decodes on its own.
namespace demo {

inline constexpr const char* kTextPlain = "text/plain; charset=utf-8";

// One request as the application server reads it.
struct ServerRequest {
  int host = 0;        // 1...4: the host it reached; 0 when it is on none of them
  std::string method;  // "POST" or "GET"
  // After the host's "/", as the app wrote it: "velqo/login/"; "/velqo/shake" arrived as
  // "//velqo/shake". Without the query string.
  std::string path;
  std::string cookie;  // The "cookie" header field; "" without one.
  // Every part of the form in arrival order: plain fields (no file name or content type) and
  // files. A GET's query string is not among them.
  std::vector<net::FilePart> parts;
  // The unscrambled "p"; "" when there is no "p" or it does not unscramble.
  std::string query;
  // What the server takes the request to say: the fields of the unscrambled query split at "&"
  // and "=", as the server splits them (values are not escaped, so a value holding "&" reads as
  // more fields); without "p" the plain form fields, and for a GET the address's query string.
  std::vector<std::pair<std::string, std::string>> params;

  // The first value of the key; "" when there is none.
  std::string param(std::string_view key) const;
  bool has(std::string_view key) const;
  // The parameters as a dictionary, first values kept.
  foundation::Value paramValues() const;
  // The first file part with that part name; null when there is none.
  const net::FilePart* file(std::string_view name) const;

  // Reads what arrived. `urlQuery` is the address's query string, still escaped.
  static ServerRequest read(int host, std::string method, std::string path, std::string cookie,
                            std::vector<net::FilePart> parts, std::string_view urlQuery);
};

// One reply as the application server writes it.
struct ServerReply {
  int status = 200;
  std::string contentType = kTextPlain;
  std::string body;
  std::string setCookie;  // "Set-Cookie"; "" sends none.

  // The value's JSON text, scrambled as the server answers the app.
  static ServerReply json(const foundation::Value& value, std::string setCookie = {});
  // A body as it is: the plain JSON of an outside service, garbage, an error page.
  static ServerReply raw(std::string body, int status = 200, std::string contentType = kTextPlain);

  net::Headers headers() const;
};

// The form fields of an "application/x-www-form-urlencoded" body or query string, decoded,
// in order.
net::FormFields decodeForm(std::string_view encoded);

// The host (1...4) of the application server whose base address the address starts with,
// and the rest of the address; {0, ""} when it is on none of them.
std::pair<int, std::string> splitAddress(std::string_view address, const std::array<std::string, 4>& hosts);

}  // namespace demo
