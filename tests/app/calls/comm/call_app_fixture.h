#pragma once

#include <memory>

#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/shell/ShellClasses.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/fake_services.h"

// The app's classes and the real call control over the engines of `factory`: voice from the
// synthetic file device on 127.0.0.1, and whatever else `environment` brings (cameras, displays).
inline void setUpCallApp(mediaengine::Environment environment, mediaengine::EngineFactory factory) {
  shell::registerClasses();
  chat::registerClasses();
  calls::registerClasses();
  qvcore_set_services({
      QVCallStateMachine::create,
      [](QVCore& core) -> std::unique_ptr<QVFileClient> { return std::make_unique<FakeFileClient>(core); },
  });
  environment.bindAddress = "127.0.0.1";
  environment.audioDevice = [] { return mediaengine::FileAudioDevice::voice(); };
  mediaengine::setEnvironment(environment);
  mediaengine::setEngineFactory(std::move(factory));
}

inline void tearDownCallApp() {
  mediaengine::setEngineFactory({});
  mediaengine::setEnvironment({});
}
