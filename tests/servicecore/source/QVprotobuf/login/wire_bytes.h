#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

#include <google/protobuf/message_lite.h>

// Byte strings in tests are written as spaced hex: "02 0a 00".
inline std::string bytes(std::string_view spacedHex) {
  std::string out;
  std::istringstream in{std::string(spacedHex)};
  std::string pair;
  while (in >> pair) {
    out.push_back(static_cast<char>(std::stoul(pair, nullptr, 16)));
  }
  return out;
}

inline std::string hex(std::string_view data) {
  std::string out;
  char digits[4];
  for (unsigned char c : data) {
    std::snprintf(digits, sizeof digits, out.empty() ? "%02x" : " %02x", c);
    out += digits;
  }
  return out;
}

// The frame of `record` as spaced hex, or "error N".
inline std::string frameHex(const google::protobuf::MessageLite& record) {
  ProtoFrameBuffer frame;
  if (const int result = frame.encodeMessage(&record); result != 0) {
    return "error " + std::to_string(result);
  }
  return hex(frame.bytes());
}

template <typename Record>
int decodeFrom(Record& record, const std::string& data) {
  return ProtoFrameBuffer::decodeMessage(&record, data.data(), static_cast<int32_t>(data.size()));
}
