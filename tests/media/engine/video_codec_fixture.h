#pragma once

#include "media/engine/interface/engine_types.h"

namespace mediaengine {

// A codec of that type at a call's usual size, 352 x 288 at 15 pictures a second, with the
// engine's bitrates.
inline VideoCodec cifTestCodec(VideoCodecType type) {
  VideoCodec codec;
  codec.codecType = type;
  codec.width = 352;
  codec.height = 288;
  codec.startBitrate = 300;
  codec.maxBitrate = 1000;
  codec.minBitrate = 30;
  codec.maxFramerate = 15;
  return codec;
}

}  // namespace mediaengine
