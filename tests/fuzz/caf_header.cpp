// Recordings read back: the chunk list of a CAF file, wherever its chunks lie; the same bytes as
// a sound file the player opens (a WAV file's chunks) and as a take the voice signature turns
// into an MP3. Whatever the bytes, each reader takes them or refuses them, and nothing else.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/account/profile/VoiceMp3.h"
#include "platform/media/audio_player.h"
#include "platform/media/caf_file.h"

namespace {

// A folder of this process's own; the input is written into it anew each time.
const std::string& scratchFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz_caf_header_XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto layout = media::caf::parse(bytes, size);
  if (layout && (layout->dataOffset > size || layout->dataBytes > size - layout->dataOffset)) __builtin_trap();

  const std::string file = scratchFolder() + "/take.caf";
  if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  (void)media::AudioPlayer::withContentsOf(file);
  const std::string mp3 = file + ".mp3";
  (void)voice_mp3::audioPCMtoMP3(file, mp3);
  std::remove(mp3.c_str());
  return 0;
}
