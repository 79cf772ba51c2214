#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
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

// The record's own bytes as ProtoFrameBuffer encodes them, without the length in front, as
// spaced hex; or "error N".
inline std::string recordHex(const google::protobuf::MessageLite& record) {
  ProtoFrameBuffer frame;
  if (const int result = frame.encodeMessage(&record); result != 0) {
    return "error " + std::to_string(result);
  }
  std::string_view data = frame.bytes();
  size_t lengthBytes = 0;
  while (static_cast<unsigned char>(data[lengthBytes]) & 0x80) {
    ++lengthBytes;
  }
  return hex(data.substr(lengthBytes + 1));
}

// `data` behind its varint length: the frame ProtoFrameBuffer reads.
inline std::string framed(const std::string& data) {
  std::string frame;
  for (size_t size = data.size();; size >>= 7) {
    frame.push_back(static_cast<char>((size & 0x7f) | (size > 0x7f ? 0x80 : 0)));
    if (size <= 0x7f) {
      break;
    }
  }
  return frame + data;
}

// Decodes the record bytes `data` (without a length in front) into `record`: the result of
// ProtoFrameBuffer::decodeMessage on their frame.
template <typename Record>
int decodeRecord(Record& record, const std::string& data) {
  const std::string frame = framed(data);
  return ProtoFrameBuffer::decodeMessage(&record, frame.data(), static_cast<int32_t>(frame.size()));
}

template <typename Record>
int decodeFrom(Record& record, const std::string& data) {
  return ProtoFrameBuffer::decodeMessage(&record, data.data(), static_cast<int32_t>(data.size()));
}

// A record keeps what it does not know: a declared number arriving with another wire type (field
// 1 as a fixed32, which no record declares) and an undeclared number (field 100) both parse and
// come back unchanged behind the record's own fields. The empty record parses too. For records
// without required fields.
inline void expectKeepsUnknownFields(const google::protobuf::MessageLite& prototype) {
  std::unique_ptr<google::protobuf::MessageLite> empty(prototype.New());
  EXPECT_EQ(decodeRecord(*empty, ""), 0);
  EXPECT_EQ(empty->ByteSizeLong(), 0u);

  const std::string foreign = bytes("0d 01 02 03 04 a0 06 07");
  std::unique_ptr<google::protobuf::MessageLite> record(prototype.New());
  EXPECT_EQ(decodeRecord(*record, foreign), 0);
  EXPECT_EQ(recordHex(*record), hex(foreign));
}

