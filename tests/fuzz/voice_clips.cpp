// Received voice clips (bare or in an ftyp container) decoded for playback, and movie files read
// for their video track before an upload.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "platform/media/video_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qvamr::decodeToWave(bytes);
  (void)media::VideoAsset::firstVideoTrackOf(bytes);
  return 0;
}
