#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "media/engine/interface/engine_types.h"

// A voice and video engine for tests: every engine call is recorded as one text line
// ("VoEBase::SetLocalReceiver(0,7078,7079)") in the order made, and answers what the test set.
// While a RecordingEngine lives, VoiceEngine::Create and VideoEngine::Create make its engines.
//
// Texts in the lines: booleans 1/0, texts as given ("null" for none), windows by the name the
// test gave them (else "window"), callbacks "cb" or "null".
//
// Threads: every member may be read and set from any thread; the engines lock the one state.
class RecordingEngine {
 public:
  struct Camera {
    std::string name;
    std::string uniqueId;
    std::vector<mediaengine::CaptureCapability> capabilities;
    int orientation = 0;
  };
  struct Traffic {
    int64_t start = 0;
    int64_t sendMobile = 0;
    int64_t receiveMobile = 0;
    int64_t sendWifi = 0;
    int64_t receiveWifi = 0;
  };

  RecordingEngine();   // registers the factory
  ~RecordingEngine();  // unregisters it
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  std::vector<std::string> calls() const;
  // The calls whose line begins with prefix ("VoEBase::", "ViECapture::StartCapture").
  std::vector<std::string> calls(const std::string& prefix) const;
  void clearCalls();

  // Answers: a call answers the result set for its "Interface::Method" name, else 0; with
  // `times`, only the next that many calls do.
  void setResult(const std::string& method, int result, int times = -1);
  // GetInterface of that name ("VoEDtmf", "ViERender", ...) answers null.
  void makeUnavailable(const std::string& interfaceName);
  void setCreateFails(bool voice, bool video);
  void setLastError(int error);
  void nameWindow(const void* window, const std::string& name);

  void setAudioCodecs(std::vector<mediaengine::CodecInst> codecs);
  void setVideoCodecs(std::vector<mediaengine::VideoCodec> codecs);
  void setCameras(std::vector<Camera> cameras);
  // What GetSendCodec answers for a channel (default: the first video codec).
  void setSendCodec(int channel, const mediaengine::VideoCodec& codec);
  void setVoiceStatistics(int channel, const mediaengine::CallStatistics& statistics);
  // What the peer reported of our video stream, and our RTP counters of it.
  void setVideoStatistics(int channel, const mediaengine::CallStatistics& statistics);
  void setVoiceTraffic(int channel, const Traffic& traffic);
  void setVideoTraffic(int channel, const Traffic& traffic);
  void setRecordingInitialized(bool initialized);

  // State the engines keep.
  int outstandingReferences() const;  // sub-interfaces obtained and not released
  int liveVoiceEngines() const;
  int liveVideoEngines() const;
  bool loudspeaker() const;
  bool muted() const;
  mediaengine::DtmfCallback dtmfCallback(int channel) const;
  mediaengine::MediaTimeoutCallback timeoutCallback(int channel) const;
  mediaengine::VideoSizeCallback sizeCallback(int renderId) const;
  mediaengine::VideoConferenceCallback conferenceCallback(int channel) const;

  // For the engines.
  struct State;
  State& state() { return *m_state; }

 private:
  State* m_state;
};
