// Codecs of the media C API.

#include "media/QVMedia_internal.h"

using namespace mediaengine;
using qvmedia::withVideo;
using qvmedia::withVoice;

// The answer is either a count or one of the negative codes of withVoice, so test it for a
// negative value before sizing an array with it.
int QVMedia_num_of_supported_codecs_audio() {
  return withVoice<VoECodec>(__func__, "VoECodec",
                             [](VoECodec& codec) { return codec.NumOfCodecs(); });
}

// No array size is passed: codecs must have room for as many entries as
// QVMedia_num_of_supported_codecs_audio answers. The first failing read ends the loop and is
// returned, with the entries before it already filled. A count of 0 touches nothing and returns 0.
int QVMedia_get_supported_codecs_audio(CodecInst* codecs) {
  return withVoice<VoECodec>(__func__, "VoECodec", [&](VoECodec& codec) {
    const int count = codec.NumOfCodecs();
    for (int i = 0; i < count; ++i) {
      const int read = codec.GetCodec(i, codecs[i]);
      if (read != 0) return read;
    }
    return 0;
  });
}

int QVMedia_set_send_codec_audio(int channel, const CodecInst& codec) {
  return withVoice<VoECodec>(__func__, "VoECodec",
                             [&](VoECodec& codecs) { return codecs.SetSendCodec(channel, codec); });
}

int QVMedia_set_receive_playloadType_audio(int channel, const CodecInst& codec) {
  return withVoice<VoECodec>(__func__, "VoECodec", [&](VoECodec& codecs) {
    return codecs.SetRecPayloadType(channel, codec);
  });
}

int QVMedia_set_VAD_status(int channel, int mode, bool dtx) {
  // Voice activity detection stays off: only discontinuous transmission follows the flag.
  return withVoice<VoECodec>(__func__, "VoECodec", [&](VoECodec& codec) {
    // The last argument is the flag inverted: dtx true passes false. mode is cast without a range
    // check, so the caller must pass a value that VadModes knows.
    return codec.SetVADStatus(channel, false, static_cast<VadModes>(mode), !dtx);
  });
}

int QVMedia_num_of_supported_codecs_video() {
  return withVideo<ViECodec>(__func__, "ViECodec",
                             [](ViECodec& codec) { return codec.NumberOfCodecs(); });
}

// Has the same contract as the audio list, sized by QVMedia_num_of_supported_codecs_video. The
// index travels as uint8_t, so it stays distinct only for positions 0 to 255.
int QVMedia_get_supported_codecs_video(VideoCodec* codecs) {
  return withVideo<ViECodec>(__func__, "ViECodec", [&](ViECodec& codec) {
    const int count = codec.NumberOfCodecs();
    for (int i = 0; i < count; ++i) {
      const int read = codec.GetCodec(static_cast<uint8_t>(i), codecs[i]);
      if (read != 0) return read;
    }
    return 0;
  });
}

int QVMedia_set_send_codec_video(int channel, const VideoCodec& codec) {
  return withVideo<ViECodec>(__func__, "ViECodec",
                             [&](ViECodec& codecs) { return codecs.SetSendCodec(channel, codec); });
}

// codec is left as it was when the engine or the interface is missing, so it is meaningful only
// after a successful return.
int QVMedia_get_send_codec_video(int channel, VideoCodec& codec) {
  return withVideo<ViECodec>(__func__, "ViECodec",
                             [&](ViECodec& codecs) { return codecs.GetSendCodec(channel, codec); });
}

int QVMedia_set_receive_codec_video(int channel, const VideoCodec& codec) {
  return withVideo<ViECodec>(__func__, "ViECodec", [&](ViECodec& codecs) {
    return codecs.SetReceiveCodec(channel, codec);
  });
}
