// The program's entry: hands control to the platform's application loop with AppDelegate.
//
//   velqo [--print-screen] [--png FILE] [--demo] [--tab N]
//
// --print-screen: once the app is active, print the key window's screen as an indented tree
// (class, frame, texts, images) and terminate, as the user quitting would.
// --png FILE: likewise, and write a picture of that screen to FILE (PNG, at the screen's scale).
// --demo: start signed in as the demo account, whose chat store holds a few conversations.
// --tab N: before showing the screen, select the main tab bar's tab N (0 the first; 1 messages).
// The app's log goes to "Library/Logs/velqo.log" in its sandbox.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "app/DemoAccount.h"
#include "app/account/AccountClasses.h"
#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/discovery/DiscoveryClasses.h"
#include "app/economy/EconomyClasses.h"
#include "app/house/HouseClasses.h"
#include "app/shell/AppGeneral.h"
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
#include "platform/ui/render/render.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace {

bool hasFlag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == flag) return true;
  }
  return false;
}

// The argument after `option`; "" when it is absent.
std::string optionValue(int argc, char** argv, std::string_view option) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == option) return argv[i + 1];
  }
  return {};
}

// After what becoming active set off has run, so the screen is the one the user would see.
// The status is what the process ends with: 1 when the picture could not be written.
void showScreenAndQuit(bool print, const std::string& pngPath, int tab, int& status) {
  if (tab >= 0) AppGeneral::sharedInstance()->setCusTabbarSelectIndex(tab);
  foundation::RunLoop::main().post([print, pngPath, &status] {
    ui::Window::layoutPass();
    auto& application = ui::Application::shared();
    auto window = application.keyWindow();
    if (window && print) std::fputs(ui::describeTree(*window).c_str(), stdout);
    std::fflush(stdout);
    if (!pngPath.empty() && !(window && ui::renderPng(*window, pngPath))) {
      std::fprintf(stderr, "Could not write the screen to %s\n", pngPath.c_str());
      status = 1;
    }
    application.terminate();
  });
}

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
  const bool print = hasFlag(argc, argv, "--print-screen");
  const std::string pngPath = optionValue(argc, argv, "--png");
  if (hasFlag(argc, argv, "--png") && pngPath.empty()) {
    std::fputs("--png needs a file name\n", stderr);
    return 2;
  }
  const std::string tabText = optionValue(argc, argv, "--tab");
  const int tab = tabText.empty() ? -1 : std::atoi(tabText.c_str());
  if (hasFlag(argc, argv, "--demo")) demo::signInDemoAccount();
  int showStatus = 0;
  foundation::Observation printing;
  if (print || !pngPath.empty()) {
    printing = foundation::NotificationCenter::defaultCenter().observe(
        ui::notify::kApplicationDidBecomeActive,
        [print, pngPath, tab, &showStatus](const foundation::Notification&) {
          showScreenAndQuit(print, pngPath, tab, showStatus);
        });
  }
  int status = ui::applicationMain(argc, argv, "", "AppDelegate");
  if (status == 0) status = showStatus;
  // The app's objects go before the process's statics, newest first, as the platform ends a
  // process.
  printing.cancel();
  foundation::resetShared();
  foundation::setLogFile({});
  return status;
}
