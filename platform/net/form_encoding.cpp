#include "platform/net/form_encoding.h"

#include <random>

namespace net {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isAlphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class KeepPredicate>
std::string escape(std::string_view text, KeepPredicate keep) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (keep(byte)) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    }
  }
  return escaped;
}

// Quotes in a Content-Disposition parameter would end it early; line breaks would end the
// header. Percent-escape them as browsers do.
std::string quotedParameter(std::string_view text) {
  return escape(text, [](unsigned char c) { return c != '"' && c != '\r' && c != '\n'; });
}

}  // namespace

std::string escapeFormValue(std::string_view text) {
  return escape(text,
                [](unsigned char c) { return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

std::string escapeURL(std::string_view text) {
  static constexpr std::string_view kLegal = "-_.!~*'();/?:@&=+$,";
  return escape(text, [](unsigned char c) {
    return isAlphanumeric(c) || (c < 0x80 && kLegal.find(static_cast<char>(c)) != std::string_view::npos);
  });
}

std::string encodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += escapeFormValue(name);
    body += '=';
    body += escapeFormValue(value);
  }
  return body;
}

std::string encodeMultipart(const FormFields& fields, const std::vector<FilePart>& files, std::string_view boundary) {
  std::string body;
  const auto openPart = [&](std::string_view name) {
    body.append("--").append(boundary).append("\r\n");
    body.append("Content-Disposition: form-data; name=\"").append(quotedParameter(name)).append("\"");
  };
  for (const auto& [name, value] : fields) {
    openPart(name);
    body.append("\r\n\r\n").append(value).append("\r\n");
  }
  for (const FilePart& file : files) {
    openPart(file.name);
    body.append("; filename=\"").append(quotedParameter(file.fileName)).append("\"\r\n");
    body.append("Content-Type: ").append(file.contentType).append("\r\n\r\n");
    body.append(file.data).append("\r\n");
  }
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

std::string makeBoundary() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string boundary = "Boundary+";
  std::uint64_t bits = generator();
  for (int i = 0; i < 16; ++i, bits >>= 4) boundary += kHex[bits & 0xF];
  return boundary;
}

}  // namespace net
