#pragma once

#include <functional>

namespace mediaengine {

class VoiceEngine;
class VideoEngine;

// Where VoiceEngine::Create and VideoEngine::Create get their engines. The engine that runs
// registers itself here (tests register a recording engine); with none registered both Create
// calls answer null.
struct EngineFactory {
  std::function<VoiceEngine*()> voice;
  std::function<VideoEngine*()> video;
};
void setEngineFactory(EngineFactory factory);
bool hasEngineFactory();
// Whether an engine of that kind is built in: a build may have voice without video.
bool hasVoiceEngineFactory();
bool hasVideoEngineFactory();

}  // namespace mediaengine
