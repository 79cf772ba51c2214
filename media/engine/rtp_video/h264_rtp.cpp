#include "media/engine/rtp_video/h264_rtp.h"

#include <algorithm>
#include <cstring>

namespace mediaengine {
namespace {

constexpr uint8_t kH264StartCode[] = {0, 0, 0, 1};

bool h264IsKeyType(uint8_t type) { return type == 5 || type == 7 || type == 8; }

constexpr uint8_t kIdrSliceNal = 5;
constexpr uint8_t kSpsNal = 7;
constexpr uint8_t kDelimiterNal = 9;

// Whether a NAL unit opens a picture: the units that may stand before its first slice (SEI,
// parameter sets, access unit delimiter) or that first slice itself (first macroblock 0: the
// slice header's first bit set).
bool h264UnitStartsPicture(const uint8_t* nal, size_t size) {
  if (size < 1) return false;
  switch (nal[0] & 0x1F) {
    case 6: case 7: case 8: case 9:
      return true;
    case 1: case kIdrSliceNal:
      return size > 1 && (nal[1] & 0x80) != 0;
    default:
      return false;
  }
}

bool h264UnitIsKey(const uint8_t* nal, size_t size) {
  if (size < 1) return false;
  const uint8_t type = nal[0] & 0x1F;
  return type == kSpsNal || type == kIdrSliceNal;
}

struct H264PayloadStart {
  bool picture = false;  // it opens a picture
  bool key = false;      // and carries an SPS or an IDR slice
  bool first = false;    // its first unit is one that nothing of its picture can precede
};

// What a payload begins. A STAP-A begins a picture when its first unit does, and a key frame
// when any of its units is an SPS or an IDR slice: senders put a delimiter or SEI first. An
// FU-A counts on its start fragment only.
H264PayloadStart h264PayloadStart(const uint8_t* payload, size_t length) {
  H264PayloadStart start;
  if (length < 1) return start;
  const uint8_t type = payload[0] & 0x1F;
  auto take = [&start](const uint8_t* nal, size_t size, bool firstUnit) {
    if (firstUnit) {
      start.picture = h264UnitStartsPicture(nal, size);
      start.first = (nal[0] & 0x1F) == kDelimiterNal || (nal[0] & 0x1F) == kSpsNal;
    }
    start.key = start.key || h264UnitIsKey(nal, size);
  };
  if (type == kH264NalStapA) {
    for (size_t offset = 1; offset + 2 <= length;) {
      const size_t size = (static_cast<size_t>(payload[offset]) << 8) | payload[offset + 1];
      offset += 2;
      if (size == 0 || size > length - offset) return {};  // malformed: nothing of it
      take(payload + offset, size, offset == 3);
      offset += size;
    }
  } else if (type == kH264NalFuA) {
    if (length < 3 || (payload[1] & 0x80) == 0) return start;
    // The fragmented unit's own header, rebuilt, before its first payload byte.
    const uint8_t unit[2] = {static_cast<uint8_t>((payload[0] & 0x60) | (payload[1] & 0x1F)),
                             payload[2]};
    take(unit, 2, true);
  } else {
    take(payload, length, true);
  }
  start.key = start.key && start.picture;
  return start;
}

}  // namespace

void H264Packetizer::packetize(const uint8_t* nal, size_t size, bool lastOfPicture,
                               const Emit& emit) {
  if (size == 0) return;
  if (size <= kH264MaxRtpPayload) {
    std::memcpy(buffer_, nal, size);
    emit(buffer_, size, lastOfPicture);
    return;
  }
  const uint8_t header = nal[0];
  const uint8_t indicator = static_cast<uint8_t>((header & 0x60) | kH264NalFuA);
  size_t offset = 1;  // the header byte travels in the FU indicator and header
  bool first = true;
  while (offset < size) {
    const size_t take = std::min(kH264FuaFragmentBytes, size - offset);
    const bool end = offset + take == size;
    buffer_[0] = indicator;
    buffer_[1] = static_cast<uint8_t>((first ? 0x80 : 0) | (end ? 0x40 : 0) | (header & 0x1F));
    std::memcpy(buffer_ + 2, nal + offset, take);
    emit(buffer_, take + 2, end && lastOfPicture);
    offset += take;
    first = false;
  }
}

void appendH264ByteStream(const uint8_t* nal, size_t size, std::vector<uint8_t>& out) {
  if (size >= 4 && std::memcmp(nal, kH264StartCode, 4) == 0) {
    out.insert(out.end(), nal, nal + size);
    return;
  }
  out.reserve(out.size() + size + 100);
  out.insert(out.end(), kH264StartCode, kH264StartCode + 4);
  if (size < 4) {  // too short to escape: nothing between the header and the last three bytes
    out.insert(out.end(), nal, nal + size);
    return;
  }
  // Copied in runs between the places that take an emulation byte (a well-formed unit has none);
  // away from zero bytes nothing can take one, so the scan leaps to the next zero.
  const size_t end = size - 3;
  size_t run = 0;
  int zeros = 0;
  for (size_t i = 1; i < end; ++i) {
    if (zeros == 0) {
      const auto* zero = static_cast<const uint8_t*>(std::memchr(nal + i, 0, end - i));
      if (!zero) break;
      i = static_cast<size_t>(zero - nal);
    }
    if (zeros == 2 && nal[i] < 3) {
      out.insert(out.end(), nal + run, nal + i);
      out.push_back(3);
      run = i;
      zeros = 0;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
  }
  out.insert(out.end(), nal + run, nal + size);
}

void H264RtpParser::reset() {
  fragmenting_ = false;
  fragments_.clear();
}

bool H264RtpParser::parse(const uint8_t* payload, size_t length, H264Unit& unit) {
  unit = H264Unit{};
  if (!payload || length == 0) return false;
  const uint8_t type = payload[0] & 0x1F;
  if (type == kH264NalStapA) return parseStapA(payload, length, unit);
  if (type == kH264NalFuA) return parseFuA(payload, length, unit);
  unit.header = payload[0];
  unit.nri = static_cast<uint8_t>((payload[0] >> 5) & 0x03);
  unit.nalType = type;
  unit.nonReference = unit.nri == 0;
  unit.key = h264IsKeyType(type);
  appendH264ByteStream(payload, length, unit.bytes);
  return true;
}

bool H264RtpParser::parseStapA(const uint8_t* payload, size_t length, H264Unit& unit) {
  // Each aggregated unit goes out behind its own start code; the packet reports the first
  // unit's header and is key when any unit is.
  size_t offset = 1;
  bool first = true;
  while (offset < length) {
    const bool sizeCutOff = length - offset < 2;
    const size_t size =
        sizeCutOff ? 0 : (static_cast<size_t>(payload[offset]) << 8) | payload[offset + 1];
    offset += 2;
    if (sizeCutOff || size == 0 || size > length - offset) {  // malformed: nothing of it
      unit.bytes.clear();
      return false;
    }
    const uint8_t* nal = payload + offset;
    if (first) {
      unit.header = nal[0];
      unit.nri = static_cast<uint8_t>((nal[0] >> 5) & 0x03);
      unit.nalType = nal[0] & 0x1F;
      unit.nonReference = unit.nri == 0;
      first = false;
    }
    unit.key = unit.key || h264IsKeyType(nal[0] & 0x1F);
    appendH264ByteStream(nal, size, unit.bytes);
    offset += size;
  }
  return !unit.bytes.empty();
}

bool H264RtpParser::parseFuA(const uint8_t* payload, size_t length, H264Unit& unit) {
  if (length < 2) return false;
  const uint8_t fuHeader = payload[1];
  const bool start = (fuHeader & 0x80) != 0;
  const bool end = (fuHeader & 0x40) != 0;
  const uint8_t fragmentType = fuHeader & 0x1F;
  if (start) {
    fragments_.clear();  // an unfinished unit is dropped
    fragments_.push_back(static_cast<uint8_t>((payload[0] & 0x60) | fragmentType));
    fragmenting_ = true;
  } else if (!fragmenting_) {
    return false;
  }
  fragments_.insert(fragments_.end(), payload + 2, payload + length);
  if (!end) return false;
  unit.nalType = kH264NalFuA;
  unit.header = fragments_[0];
  unit.nri = static_cast<uint8_t>((fragments_[0] >> 5) & 0x03);
  unit.nonReference = unit.nri == 0;
  unit.key = fragmentType == 5;
  appendH264ByteStream(fragments_.data(), fragments_.size(), unit.bytes);
  reset();
  return true;
}

H264ReceiveHeader h264ReceiveHeader(const H264Unit& unit) {
  H264ReceiveHeader header;
  if (unit.bytes.empty()) return header;
  header.frameType = unit.key ? 3 : 4;
  const bool firstSlice = !unit.key && unit.bytes.size() > 5 && (unit.bytes[5] & 0x80) != 0;
  header.firstPacket = unit.nalType == 7 || firstSlice;
  header.fromFuA = unit.nalType == kH264NalFuA;
  return header;
}

bool h264PayloadStartsPicture(const uint8_t* payload, size_t length) {
  return h264PayloadStart(payload, length).picture;
}

bool h264PayloadStartsKeyFrame(const uint8_t* payload, size_t length) {
  const H264PayloadStart start = h264PayloadStart(payload, length);
  return start.key && start.first;
}

bool h264PayloadMayStartKeyFrame(const uint8_t* payload, size_t length) {
  return h264PayloadStart(payload, length).key;
}

}  // namespace mediaengine
