#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_message.h"

namespace net {

// Percent-escapes a form key or value: every byte but letters, digits and "-._~" becomes
// "%XX" (upper-case hex), so ":/?&=;+!@#$()',*", blanks and every UTF-8 byte of non-ASCII
// characters are escaped.
std::string escapeFormValue(std::string_view text);

// Percent-escapes only what may not stand in an address (RFC 2396): letters, digits,
// "-_.!~*'()" and the delimiters ";/?:@&=+$," stay, so a query string keeps its shape;
// blanks, "%", "#", quotes, brackets, controls and non-ASCII bytes are escaped.
std::string escapeURL(std::string_view text);

// "key=value&key=value" with keys and values escaped by escapeFormValue, in the given order.
std::string encodeForm(const FormFields& fields);

// A multipart/form-data body: every field first, then every file part, each with its name,
// file name and content type, closed by the final boundary. The boundary must not occur in
// the data; makeBoundary() gives a random one.
std::string encodeMultipart(const FormFields& fields, const std::vector<FilePart>& files, std::string_view boundary);
std::string makeBoundary();

}  // namespace net
