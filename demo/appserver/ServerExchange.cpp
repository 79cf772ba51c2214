/*
 * Turns the raw pieces of a request into the parameters handlers look up, and values into reply
 * bodies. A form part "p" is unscrambled and split without unescaping, while ordinary forms and
 * address queries are split first and then percent-decoded. Both the scrambling of replies and the
 * unscrambling of requests use the settings in force at the time of the call.
 */
#include "demo/appserver/ServerExchange.h"

#include <algorithm>

#include "app/shell/AppSettings.h"
#include "app/shell/net/BodyScrambler.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

namespace demo {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" escapes and "+" for a blank; a "%" without two hex digits stays as it is.
std::string percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // "%4A" gives 4 * 16 + 10 = 74, the letter "J".
      decoded.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

// "k=v&k=v" split as the server splits an unscrambled query: at every "&", then at the first
// "=" of each part; nothing is unescaped.
std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> fields;
  if (query.empty()) return fields;
  for (const std::string& pair : foundation::text::split(query, "&")) {
    // Only the first "=" separates: "b=x=y" gives "b" with "x=y", and a part without "=" becomes a
    // key with an empty value.
    const auto equals = pair.find('=');
    if (equals == std::string::npos) {
      fields.emplace_back(pair, "");
    } else {
      fields.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
  }
  return fields;
}

}  // namespace

net::FormFields decodeForm(std::string_view encoded) {
  net::FormFields fields;
  // Decoding after the split keeps escaped separators inside their value: "a=1%262" is one field,
  // "a" with "1&2".
  for (const auto& [key, value] : splitQuery(encoded)) fields.emplace_back(percentDecode(key), percentDecode(value));
  return fields;
}

std::pair<int, std::string> splitAddress(std::string_view address, const std::array<std::string, 4>& hosts) {
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!hosts[i].empty() && address.starts_with(hosts[i])) {
      return {static_cast<int>(i) + 1, std::string(address.substr(hosts[i].size()))};
    }
  }
  return {0, ""};
}

ServerRequest ServerRequest::read(int host, std::string method, std::string path, std::string cookie,
                                  std::vector<net::FilePart> parts, std::string_view urlQuery) {
  ServerRequest request;
  request.host = host;
  request.method = std::move(method);
  request.path = std::move(path);
  request.cookie = std::move(cookie);
  request.parts = std::move(parts);
  // Searched after the move, since the iterator must point into the request's own parts. A file
  // uploaded under the name "p" does not count.
  const auto scrambled = std::find_if(request.parts.begin(), request.parts.end(), [](const net::FilePart& part) {
    return part.name == "p" && part.fileName.empty();
  });
  if (scrambled != request.parts.end()) {
    // When unscrambling fails the query is empty and the form adds no parameters; the other plain
    // fields are not used in its place.
    request.query = BodyScrambler::decode(scrambled->data, AppSettings::current()->scrambler).value_or("");
    request.params = splitQuery(request.query);
  } else {
    for (const auto& part : request.parts) {
      if (part.fileName.empty()) request.params.emplace_back(part.name, part.data);
    }
  }
  // Appended last, whatever the method, so a form field wins over an address field of the same
  // name in param() and paramValues().
  for (auto& field : decodeForm(urlQuery)) request.params.push_back(std::move(field));
  return request;
}

std::string ServerRequest::param(std::string_view key) const {
  for (const auto& [name, value] : params) {
    if (name == key) return value;
  }
  return "";
}

bool ServerRequest::has(std::string_view key) const {
  return std::any_of(params.begin(), params.end(), [&](const auto& field) { return field.first == key; });
}

foundation::Value ServerRequest::paramValues() const {
  foundation::Value values = foundation::Value::object();
  for (const auto& [name, value] : params) {
    // Without this check a repeated key would end with its last value and disagree with param().
    if (!values.contains(name)) values[name] = value;
  }
  return values;
}

const net::FilePart* ServerRequest::file(std::string_view name) const {
  for (const auto& part : parts) {
    // The pointer leads into this request's parts, so it must not outlive the request or a change
    // to them.
    if (part.name == name && !part.fileName.empty()) return &part;
  }
  return nullptr;
}

ServerReply ServerReply::json(const foundation::Value& value, std::string setCookie) {
  ServerReply reply;
  // Status and content type keep their defaults, 200 and plain text, because the scrambled body is
  // not readable JSON.
  reply.body = BodyScrambler::encode(foundation::json::compact(value), AppSettings::current()->scrambler);
  reply.setCookie = std::move(setCookie);
  return reply;
}

ServerReply ServerReply::raw(std::string body, int status, std::string contentType) {
  ServerReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

net::Headers ServerReply::headers() const {
  net::Headers headers;
  // Empty values add no header at all, so a reply without a cookie carries no "Set-Cookie".
  if (!contentType.empty()) headers.add("Content-Type", contentType);
  if (!setCookie.empty()) headers.add("Set-Cookie", setCookie);
  return headers;
}

}  // namespace demo
