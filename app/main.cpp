// The program's entry: hands control to the platform's application loop with AppDelegate.
// AppRun tells the options of a run that drives the screen (scripts/run). The app's log goes to
// "Library/Logs/velqo.log" in its sandbox.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "app/AppRun.h"
#include "app/DemoAccount.h"
#include "app/account/AccountClasses.h"
#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/discovery/DiscoveryClasses.h"
#include "app/economy/EconomyClasses.h"
#include "app/house/HouseClasses.h"
#include "app/shell/ShellClasses.h"
#include "media/amrvoice_encoder.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/platform_modules/platform_modules.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "servicecore/source/QVVoiceClipEncoder.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/servicecore.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/ui/application.h"
#include "platform/ui/application_main.h"

namespace {

// The client records voice clips through the media side's encoder.
const QVVoiceClipEncoder kVoiceClipEncoder{
    [] { return static_cast<int>(amrvoice_encoder_create()); },
    [] { return static_cast<int>(amrvoice_encoder_free()); },
    [](int32_t dtx) { return static_cast<int>(amrvoice_encoder_init(static_cast<int16_t>(dtx))); },
    [](const int16_t* pcm, int16_t samples, uint8_t* out, int16_t mode) {
      return static_cast<int>(amrvoice_encode_frame(pcm, samples, out, mode));
    },
};

// The app's log lives in its sandbox, "Library/Logs/velqo.log", so what the app prints is only
// what was asked of it. Without that folder the log stays on standard error.
void logToSandbox() {
  const std::string folder = foundation::files::libraryDir() + "/Logs";
  if (foundation::files::createDirectories(folder)) foundation::setLogFile(folder + "/velqo.log");
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments first: a refused run touches no sandbox.
  std::string error;
  auto run = AppRun::read(argc, argv, error);
  if (!run) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (run->checkOnly) return 0;
  logToSandbox();
  shell::registerClasses();
  chat::registerClasses();
  account::registerClasses();
  calls::registerClasses();
  discovery::registerClasses();
  economy::registerClasses();
  house::registerClasses();
  // The communication client's call layer and file client, which its core is made with.
  qvcore_set_services({QVCallStateMachine::create, FileClient::create});
  // Calls carry voice and video through our own engines.
  mediaengine::setEngineFactory({mediaengine::createVoiceEngine, mediaengine::createVideoEngine});
  // Video comes from the phone's cameras and is drawn by OpenGL ES inside the call views.
  mediaengine::Environment mediaEnvironment = mediaengine::environment();
  mediaengine::usePlatformModules(mediaEnvironment);
  mediaengine::setEnvironment(std::move(mediaEnvironment));
  qvcore_set_voice_clip_encoder(&kVoiceClipEncoder);
  if (run->demo) demo::signInDemoAccount(run->user.empty() ? demo::kDemoUserId : run->user);
  run->prepare();
  int runStatus = 0;
  bool started = false;
  foundation::Observation driving;
  if (run->drivesScreen()) {
    driving = foundation::NotificationCenter::defaultCenter().observe(
        ui::notify::kApplicationDidBecomeActive, [&run, &runStatus, &started](const foundation::Notification&) {
          if (std::exchange(started, true)) return;
          // After what becoming active set off has run: the screen the user would see.
          foundation::RunLoop::main().post([&run, &runStatus] { run->start(runStatus); });
        });
  }
  int status = ui::applicationMain(argc, argv, "", "AppDelegate");
  if (status == 0) status = runStatus;
  // The app's objects go before the process's statics, newest first, as the platform ends a
  // process.
  driving.cancel();
  foundation::resetShared();
  foundation::setLogFile({});
  return status;
}
