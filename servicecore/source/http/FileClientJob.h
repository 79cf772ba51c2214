#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "servicecore/source/QVFileClient.h"

// Helpers the file client's job files share.

// Copies text into a record's field; false when it does not fit (the field then stays empty),
// so that no path, host or id is ever cut silently. Null counts as empty.
template <std::size_t N>
bool fillJobField(char (&field)[N], const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length >= N) return false;
  if (length) std::memcpy(field, text, length);
  field[length] = '\0';
  return true;
}

inline bool hasText(const char* text) { return text && *text; }

// An open local file, closed when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using LocalFile = std::unique_ptr<std::FILE, FileCloser>;
inline LocalFile openLocalFile(const char* path, const char* mode) {
  return LocalFile(std::fopen(path, mode));
}
// The length of an open file (its position is kept).
long localFileLength(std::FILE* file);

// printf into a string of the size needed.
template <typename... Values>
std::string formatText(const char* format, Values... values) {
  const int size = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.pop_back();
  return text;
}
