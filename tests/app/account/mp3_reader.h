/*
 * Decodes an MP3 file to its end with mpg123 and returns the rate, channel count and per-channel
 * length it found. A handle that can't be made or a file that can't be opened leaves the defaults,
 * so a caller checks opened before it trusts the numbers.
 */
#pragma once

#include <mpg123.h>

#include <string>

// What another decoder (mpg123) reads from an MP3 file.
struct DecodedMp3 {
  bool opened = false;
  long rate = 0;
  int channels = 0;
  long long samples = 0;  // per channel, the encoder's delay and padding taken off

  double seconds() const { return rate > 0 ? static_cast<double>(samples) / static_cast<double>(rate) : 0; }
};

inline DecodedMp3 decodeMp3(const std::string& path) {
  DecodedMp3 decoded;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return decoded;
  if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
    int encoding = 0;
    decoded.opened = mpg123_getformat(handle, &decoded.rate, &decoded.channels, &encoding) == MPG123_OK;
    unsigned char buffer[16384];
    std::size_t done = 0;
    long long bytes = 0;
    int status = MPG123_OK;
    // A read can hand over its last bytes together with a status other than OK; done > 0 lets them
    // be counted before the loop ends.
    while ((status = mpg123_read(handle, buffer, sizeof buffer, &done)) == MPG123_OK || done > 0) {
      bytes += static_cast<long long>(done);
      if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
    }
    // Two channels of 2-byte samples take 4 bytes per step, so 176400 bytes make 44100 samples.
    const int sampleBytes = mpg123_encsize(encoding);
    if (decoded.channels > 0 && sampleBytes > 0) decoded.samples = bytes / (decoded.channels * sampleBytes);
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return decoded;
}
