#pragma once

#include <memory>

#include <string>

#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/screens/CusTabBarController.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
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

// A tab of the main tab bar.
class CallTabScreen : public ui::ViewController {
  FOUNDATION_CLASS(CallTabScreen)
};

// The app's delegate with the main tab bar as its window's root, and nothing else of the launch.
class CallTabsAppDelegate : public AppDelegate {
 public:
  bool didFinishLaunching(ui::Application&, const foundation::Value&) override {
    auto window = foundation::make<ui::Window>(ui::Screen::main().bounds());
    setWindow(window);
    window->setRootViewController(foundation::make<CusTabBarController>());
    window->makeKeyAndVisible();
    return true;
  }
};

// Launches the app on a main tab bar of two plain tabs, over which the app's delegate routes
// the screen of a call that comes in.
inline void launchWithCallTabs(testkit::Harness& h) {
  foundation::ClassRegistry::add<CallTabScreen>();
  std::string tabs;
  for (int i = 0; i < 2; ++i) tabs += "<dict><key>controllerName</key><string>CallTabScreen</string></dict>";
  foundation::files::writeAtomic(h.bundleRoot() + "/CustomTabBarList.plist",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>" + tabs +
                                     "</array></plist>");
  h.launch<CallTabsAppDelegate>();
}
