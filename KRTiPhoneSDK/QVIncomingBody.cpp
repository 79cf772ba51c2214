/*
 * Turns the fields of a received record into typed message bodies and command objects. The Base64
 * helper yields checked UTF-8 text, and the command decoder builds on it to get a JSON object. The
 * body builder first resolves the record's file URL, then picks a branch by message type: media
 * and file types go through the file helpers, while text, places and call records use the decoded
 * content. Input it cannot use comes back as an empty optional or a null pointer.
 */
#include "KRTiPhoneSDK/QVIncomingBody.h"

#include <string_view>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

namespace {

// These numbers select the branch in qvIncomingBody; 8 and 9 have no name here and end in its
// default branch.
constexpr int64_t kIncomingText = 1;
constexpr int64_t kIncomingVoice = 2;
constexpr int64_t kIncomingVideo = 3;
constexpr int64_t kIncomingImage = 4;
constexpr int64_t kIncomingPlace = 5;
constexpr int64_t kIncomingFile = 6;
constexpr int64_t kIncomingPlainFile = 7;
constexpr int64_t kIncomingCallRecord = 10;

constexpr std::string_view kThumbnailSuffix = "_thum";
constexpr std::string_view kPlainHttp = "http://";

// Absolute download URL of a file record: relative paths hang below the load balancer.
std::string incomingFileUrl(const std::string& url, const QVDevice& device) {
  if (url.starts_with(kPlainHttp)) return url;
  return foundation::format("http://%@%@", device.getLVSIP(), url);
}

// Remote paths of a picture or a video: a URL naming the thumbnail also names the media
// without the suffix; otherwise a video's thumbnail is the URL with the suffix.
template <class Body>
void setThumbnailPaths(Body& body, const std::string& url, bool isVideo) {
  // Example: a URL ending in x.jpg_thum is kept as the thumbnail path, and dropping its last 5
  // characters gives the media path ending in x.jpg.
  if (url.ends_with(kThumbnailSuffix)) {
    body.setThumbnailRemotePath(url);
    body.setRemotePath(url.substr(0, url.size() - kThumbnailSuffix.size()));
    return;
  }
  body.setRemotePath(url);
  // A video at v.mp4 gets the thumbnail path v.mp4_thum; a picture without the suffix gets no
  // thumbnail path here.
  if (isVideo) body.setThumbnailRemotePath(foundation::format("%@_thum", url));
}

template <class Body>
std::shared_ptr<Body> fileBody(const foundation::Value& record) {
  auto body = foundation::make<Body>();
  body->setDisplayName(foundation::textOf(foundation::get(record, "msgFileName")));
  body->setFileLength(foundation::longLongValue(foundation::get(record, "msgFileSize")));
  return body;
}

}  // namespace

std::optional<std::string> qvIncomingBase64Text(const std::string& base64) {
  auto bytes = foundation::base64::decode(base64);
  // Decoded bytes can be arbitrary binary, so they are checked before being passed on as text.
  if (!bytes || !foundation::text::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

std::optional<foundation::Value> qvIncomingCommandObject(const std::string& userData) {
  const auto text = qvIncomingBase64Text(userData);
  if (!text) return std::nullopt;
  auto parsed = foundation::json::parse(*text);
  // The swap changes every apostrophe, also those inside values, so it runs only when the
  // untouched text gave no object. {'a':'b'} becomes {"a":"b"}; a valid array or number also gets
  // here and is refused below.
  if (!parsed || !parsed->is_object()) parsed = foundation::json::parse(foundation::text::replaceAll(*text, "'", "\""));
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

std::shared_ptr<QVMessageBody> qvIncomingBody(const foundation::Value& record, int64_t msgType,
                                              const std::string& content, QVMessage& message,
                                              const QVDevice& device) {
  // Resolved for every type, though only the voice, file, video and image branches use it.
  const std::string url = incomingFileUrl(foundation::textOf(foundation::get(record, "msgFileUrl")), device);
  switch (msgType) {
    case kIncomingText: {
      auto text = foundation::make<QVTextMessageBody>();
      text->setText(content);
      return text;
    }
    case kIncomingVoice: {
      auto voice = fileBody<QVVoiceMessageBody>(record);
      voice->setRemotePath(url);
      return voice;
    }
    case kIncomingFile:
    case kIncomingPlainFile: {
      auto file = fileBody<QVFileMessageBody>(record);
      // Type 6 keeps whatever the body starts with.
      if (msgType == kIncomingPlainFile) file->setIsCompress(false);
      file->setRemotePath(url);
      return file;
    }
    case kIncomingVideo: {
      auto video = fileBody<QVVideoMessageBody>(record);
      setThumbnailPaths(*video, url, true);
      return video;
    }
    case kIncomingImage: {
      auto image = fileBody<QVImageMessageBody>(record);
      setThumbnailPaths(*image, url, false);
      return image;
    }
    case kIncomingPlace: {
      const auto place = foundation::json::parse(content);
      if (!place) return nullptr;
      auto location = foundation::make<QVLocationMessageBody>();
      location->setTitle(foundation::textOf(foundation::get(*place, "title")));
      location->setCoordinate({foundation::doubleValue(foundation::get(*place, "lat")),
                               foundation::doubleValue(foundation::get(*place, "lon"))});
      return location;
    }
    case kIncomingCallRecord: {
      auto call = foundation::make<QVCallMessageBody>();
      call->setCallText(content);
      // Empty user data is not parsed. Without data, or when it is not JSON, the log shows (null)
      // and the call type becomes 0.
      const auto data = message.userData().empty() ? std::nullopt : foundation::json::parse(message.userData());
      device.printDebugLog(foundation::format("QVCallMessageBody userdataJsonObject=%@",
                                              data ? foundation::json::pretty(*data) : std::string("(null)")));
      call->setCalltype(data ? foundation::longLongValue(foundation::get(*data, "callType")) : 0);
      // Has to stay after the parse above, which reads the same field.
      message.setUserData({});
      return call;
    }
    default:
      return nullptr;
  }
}
