#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"

namespace demo {

// The application server's side of the voice signature and the certification:
// - "/uploadaudio" stores the MP3 of the part "file" with its "duration" and answers its stored
//   value ("audio_value" "voice/<n>.mp3", n counting from 1); anything but an MP3 gets result 0
//   and kNotASoundText;
// - "/velqo/saveauthenimage" takes an application with the "image" of an uploaded photo, or
//   answers result 0 and kNoPhotoText without one.
// Tests script or hold the next request of a path like the other handlers. Thread-safe.
class SelfCentreHandlers {
 public:
  static constexpr const char* kUploadAudioPath = "/uploadaudio";
  static constexpr const char* kCertificationPath = ::kSaveAuthenImagePath;
  static constexpr const char* kNotASoundText = "音频格式错误";
  static constexpr const char* kNoPhotoText = "请上传认证照片";

  struct Voice {
    std::string bytes;
    std::string duration;
  };

  static std::shared_ptr<SelfCentreHandlers> install(LoopbackAppServer& server);

  std::vector<Voice> voices() const;
  // The "image" of every application taken.
  std::vector<std::string> applications() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  using Answer = ServerReply (SelfCentreHandlers::*)(const ServerRequest&);
  static void on(const std::shared_ptr<SelfCentreHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 Answer answer);

  ServerReply answerUploadAudio(const ServerRequest& request);
  ServerReply answerCertification(const ServerRequest& request);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<std::string> applications_;
  ScriptedReplies script_;
};

}  // namespace demo
