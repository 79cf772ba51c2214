#pragma once

// What the files of the media C API share: the engine handles and the sub-interface holder.

#include "media/QVMedia.h"
#include "media/engine/interface/video_engine.h"
#include "media/engine/interface/voice_engine.h"

namespace qvmedia {

mediaengine::VoiceEngine*& voiceEngine();
mediaengine::VideoEngine*& videoEngine();

// "[QVMEDIA INFO] <operation> begins..."
void traceBegin(const char* operation);

// One sub-interface reference, released when the holder goes.
template <class Interface>
class Held {
 public:
  explicit Held(Interface* held) : m_held(held) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (m_held) m_held->Release();
  }
  explicit operator bool() const { return m_held != nullptr; }
  Interface* operator->() const { return m_held; }

 private:
  Interface* m_held;
};

// The interface of the engine, or an empty holder after the warning line
// "[QVMEDIA WARNNING] failed to get <name>, <operation>".
template <class Interface, class Engine>
Held<Interface> obtain(Engine* engine, const char* name, const char* operation) {
  Interface* held = Interface::GetInterface(engine);
  if (!held) QVMedia_trace("[QVMEDIA WARNNING] failed to get %s, %s", name, operation);
  return Held<Interface>(held);
}

// The same without the warning, for the operations that pass a missing interface over silently.
template <class Interface, class Engine>
Held<Interface> obtainQuietly(Engine* engine) {
  return Held<Interface>(Interface::GetInterface(engine));
}

// The answer of an operation made of two engine calls that both must run: the first failure.
inline int firstFailure(int first, int second) { return first != 0 ? first : second; }

// The common frame of an operation: begin line, engine (-998), interface (warning, -99), call.
template <class Interface, class Call>
int withVoice(const char* operation, const char* name, Call call) {
  traceBegin(operation);
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  auto held = obtain<Interface>(voiceEngine(), name, operation);
  if (!held) return QVMEDIA_NO_INTERFACE;
  return call(*held.operator->());
}

template <class Interface, class Call>
int withVideo(const char* operation, const char* name, Call call) {
  traceBegin(operation);
  if (!videoEngine()) return QVMEDIA_NO_ENGINE;
  auto held = obtain<Interface>(videoEngine(), name, operation);
  if (!held) return QVMEDIA_NO_INTERFACE;
  return call(*held.operator->());
}

}  // namespace qvmedia
