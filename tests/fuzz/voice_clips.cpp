// Received voice clips (bare or in an ftyp container) decoded for playback, also frame by frame
// as the streaming player reads them, and movie files read for their video track before an
// upload.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include "KRTiPhoneSDK/AMRPlayer.h"
#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "platform/media/video_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qvamr::decodeToWave(bytes);
  (void)media::VideoAsset::firstVideoTrackOf(bytes);

  // The streaming player reads its clip from a file.
  static const std::string clip = "/tmp/voice_clips_fuzz." + std::to_string(getpid()) + ".amr";
  std::FILE* out = std::fopen(clip.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  AMRPlayer player;
  if (player.initFile(clip)) {
    media::AudioQueueBuffer buffer;
    buffer.audioData.assign(AMRPlayer::kBufferBytes, 0);
    while (player.decodeFrames(buffer) > 0) {
    }
  }
  std::remove(clip.c_str());
  return 0;
}
