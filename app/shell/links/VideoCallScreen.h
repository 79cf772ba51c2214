#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/links/NamedScreens.h"
#include "platform/ui/view_controller.h"

// What the screens of other subsystems ask of the video call screen (the calls subsystem's
// VideoViewController, registered by name): they make it by class name and open it through
// this. Main thread.
class VideoCallScreen {
 public:
  static constexpr const char* kClassName = "VideoViewController";

  virtual ~VideoCallScreen() = default;
  // initWithCallerName:andVoipNo:andCallstatus: a video call with that partner (display name,
  // VoIP number); call status 0 is a call this side places.
  virtual void initWithCallerName(const std::string& callerName, const std::string& voipNo, int64_t callStatus) = 0;

  // A new video call screen; null while no video call screen is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& callerName, const std::string& voipNo,
                                                  int64_t callStatus) {
    return shell::makeScreenAs<VideoCallScreen>(kClassName, [&](VideoCallScreen& video) {
      video.initWithCallerName(callerName, voipNo, callStatus);
    });
  }
};
