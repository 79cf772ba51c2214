/*
 * Takes voice recordings and certification applications for the loopback server and keeps them in
 * memory in arrival order. Unless a scripted answer is waiting, a request must pass a check: a
 * sound has to look like an MP3, and an application has to name a photo. What fails gets result 0
 * and is not stored; what passes is appended under the mutex, and the getters return copies.
 */
#include "demo/appserver/account/SelfCentreHandlers.h"

#include <utility>

#include "platform/foundation/format.h"

namespace demo {

namespace {

// An MP3 starts with an ID3 tag or a frame sync.
bool looksLikeMp3(const std::string& bytes) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test;
  // shorter input simply fails it.
  if (bytes.rfind("ID3", 0) == 0) return true;
  // A frame sync is eleven set bits: the whole first byte and the top three bits of the second.
  // 0xff 0xfb passes, as 0xfb & 0xe0 is 0xe0; 0xff 0xd8 fails with 0xc0. Without the casts a
  // signed char 0xff would compare as -1.
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
         (static_cast<unsigned char>(bytes[1]) & 0xe0) == 0xe0;
}

}  // namespace

std::shared_ptr<SelfCentreHandlers> SelfCentreHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<SelfCentreHandlers>();
  on(handlers, server, kUploadAudioPath, &SelfCentreHandlers::answerUploadAudio);
  on(handlers, server, kCertificationPath, &SelfCentreHandlers::answerCertification);
  return handlers;
}

void SelfCentreHandlers::on(const std::shared_ptr<SelfCentreHandlers>& handlers, LoopbackAppServer& server,
                            const char* path, Answer answer) {
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

std::vector<SelfCentreHandlers::Voice> SelfCentreHandlers::voices() const {
  std::lock_guard lock(mutex_);
  return voices_;
}

std::vector<std::string> SelfCentreHandlers::applications() const {
  std::lock_guard lock(mutex_);
  return applications_;
}

ServerReply SelfCentreHandlers::answerUploadAudio(const ServerRequest& request) {
  const net::FilePart* file = request.file("file");
  if (!file || !looksLikeMp3(file->data)) return ServerReply::json({{"result", 0}, {"msg", kNotASoundText}});
  std::string value;
  {
    std::lock_guard lock(mutex_);
    voices_.push_back({file->data, request.param("duration")});
    // Counted after the push and under its lock, so the first voice is "voice/1.mp3" and
    // simultaneous uploads get different values.
    value = foundation::format("voice/%d.mp3", static_cast<int>(voices_.size()));
  }
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"audio_value", value}});
}

ServerReply SelfCentreHandlers::answerCertification(const ServerRequest& request) {
  if (!request.has("image") || request.param("image").empty()) {
    return ServerReply::json({{"result", 0}, {"msg", kNoPhotoText}});
  }
  std::lock_guard lock(mutex_);
  applications_.push_back(request.param("image"));
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

}  // namespace demo
