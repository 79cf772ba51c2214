#pragma once

#include <string>

// The voice signature's MP3: a recorded CAF take of 16-bit linear PCM encoded with LAME.
namespace voice_mp3 {

enum class Conversion {
  Converted,
  NoRecording,    // the take cannot be opened (none on disk, say): nothing is converted
  NotLinearPcm,   // its header is no CAF header of 16-bit PCM in one or two channels at up to 192 kHz
  NotWritable,    // the MP3 file cannot be made
  EncoderFailed,  // LAME refused the settings
};

// Deletes an MP3 already at `mp3Path`, then encodes the take's samples, found by reading its
// chunk list, into a new MP3 at the take's rate and channel count, variable bit rate (LAME's
// default mode), with the VBR header filled in so that players know its length. Main thread
// (it blocks for the length of the encoding).
Conversion audioPCMtoMP3(const std::string& cafPath, const std::string& mp3Path);

}  // namespace voice_mp3
