/*
 * Turns a recorded 16-bit PCM take into an MP3 in one blocking pass. The whole take is read into
 * memory, its header is checked, and its samples are decoded block by block into a buffer that
 * LAME encodes and the file receives. The finish has a fixed order: flush the encoder, write the
 * VBR header, close the file. The handles sit in unique_ptrs, so early returns release them too.
 */
#include "app/account/profile/VoiceMp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/media/caf_file.h"

namespace voice_mp3 {
namespace {

constexpr std::size_t kMp3FramesPerRead = 8192;
constexpr std::size_t kMp3OutputBytes = 8192;
constexpr std::uint32_t kMp3SampleBits = 16;
// The highest rate a recorder gives; the header's rate is a double and may hold anything.
constexpr double kMp3MaxSampleRate = 192000;

struct LameCloser {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Joins two bytes into a signed sample: 34 12 in little-endian order gives 0x1234, and FF FE in
// big-endian order gives -2. Going through unsigned char prevents sign extension from spoiling the
// other byte. The caller guarantees that at + 1 is inside the text.
std::int16_t sampleAt(const std::string& bytes, std::uint64_t at, bool littleEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
}

void writeEncoded(std::FILE* file, const std::vector<unsigned char>& out, int count) {
  // LAME returns 0 while it is still buffering and a negative code on error; neither may reach the
  // cast to an unsigned size.
  if (count > 0) std::fwrite(out.data(), 1, static_cast<std::size_t>(count), file);
}

}  // namespace

Conversion audioPCMtoMP3(const std::string& cafPath, const std::string& mp3Path) {
  // Done before any check, so a failed conversion cannot leave an earlier take's MP3 in place.
  foundation::files::remove(mp3Path);
  const auto take = foundation::files::read(cafPath);
  if (!take) return Conversion::NoRecording;
  const auto layout = media::caf::parse(*take, take->size());
  if (!layout) return Conversion::NotLinearPcm;
  const auto& desc = layout->description;
  // The sample loop assumes two bytes per sample and one or two channels. The rate test is written
  // as a negated range so that NaN fails it as well, and it keeps the later cast to int within
  // range.
  if (desc.formatID != media::caf::kLinearPcm || desc.bitsPerChannel != kMp3SampleBits ||
      desc.channelsPerFrame < 1 || desc.channelsPerFrame > 2 ||
      !(desc.sampleRate > 0 && desc.sampleRate <= kMp3MaxSampleRate)) {
    return Conversion::NotLinearPcm;
  }
  // Opened for reading as well as writing, because lame_mp3_tags_fid reads back the start of the
  // file to place its header.
  std::unique_ptr<std::FILE, FileCloser> mp3(std::fopen(mp3Path.c_str(), "wb+"));
  if (!mp3) return Conversion::NotWritable;
  std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
  if (!lame) return Conversion::EncoderFailed;
  const int channels = static_cast<int>(desc.channelsPerFrame);
  lame_set_in_samplerate(lame.get(), static_cast<int>(desc.sampleRate));
  lame_set_num_channels(lame.get(), channels);
  lame_set_VBR(lame.get(), vbr_default);
  if (lame_init_params(lame.get()) < 0) return Conversion::EncoderFailed;

  const bool littleEndian = (desc.formatFlags & media::caf::kLittleEndianFlag) != 0;
  const std::uint64_t frameBytes = 2 * static_cast<std::uint64_t>(channels);
  // Integer division drops an incomplete last frame: 10 bytes of stereo make 2 frames.
  const std::uint64_t frames = layout->dataBytes / frameBytes;
  std::vector<std::int16_t> pcm(kMp3FramesPerRead * static_cast<std::size_t>(channels));
  // LAME's worst case for a block is 1.25 times its samples plus 7200 bytes, here 17440; the
  // buffer holds 25632.
  std::vector<unsigned char> out(kMp3OutputBytes + kMp3FramesPerRead * 5 / 4 + 7200);
  for (std::uint64_t done = 0; done < frames;) {
    // The last block may be shorter: 20000 frames are read as 8192, 8192 and 3616.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kMp3FramesPerRead, frames - done));
    const std::uint64_t at = layout->dataOffset + done * frameBytes;
    for (std::size_t i = 0; i < count * static_cast<std::size_t>(channels); ++i) {
      pcm[i] = sampleAt(*take, at + 2 * i, littleEndian);
    }
    // Both calls take the count per channel. The interleaved form expects left-right pairs, so
    // mono uses the two-buffer form with the same samples twice.
    const int encoded =
        channels == 2
            ? lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(count), out.data(),
                                             static_cast<int>(out.size()))
            : lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(count), out.data(),
                                 static_cast<int>(out.size()));
    writeEncoded(mp3.get(), out, encoded);
    done += count;
  }
  // Writes out the frames LAME still holds; the VBR header must come after this, when the totals
  // are final.
  writeEncoded(mp3.get(), out, lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size())));
  // A VBR file's first frame carries its frame count; without it players guess the length.
  lame_mp3_tags_fid(lame.get(), mp3.get());
  // Closing flushes the buffered output, so the size logged below is the finished file's.
  mp3.reset();
  foundation::log("voice signature MP3: %lld bytes",
                  static_cast<long long>(foundation::files::size(mp3Path)));
  return Conversion::Converted;
}

}  // namespace voice_mp3
