#include "platform/net/http_headers.h"

#include <algorithm>

namespace net {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

Headers::Headers(std::initializer_list<Field> fields) : fields_(fields) {}

void Headers::add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

void Headers::set(std::string name, std::string value) {
  std::erase_if(fields_, [&](const Field& field) { return sameName(field.first, name); });
  add(std::move(name), std::move(value));
}

bool Headers::contains(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const Field& field) { return sameName(field.first, name); });
}

std::string Headers::value(std::string_view name) const {
  std::string joined;
  bool first = true;
  for (const auto& [fieldName, fieldValue] : fields_) {
    if (!sameName(fieldName, name)) continue;
    if (!first) joined += ", ";
    joined += fieldValue;
    first = false;
  }
  return joined;
}

std::string Headers::mimeType() const {
  const std::string type = value("Content-Type");
  std::string_view media = type;
  media = trimBlanks(media.substr(0, media.find(';')));
  std::string result(media);
  std::transform(result.begin(), result.end(), result.begin(), lower);
  return result;
}

}  // namespace net
