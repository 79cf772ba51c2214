/*
 * Sends an image or a sound recording to the application server as one multipart file, with the
 * request parameters scrambled into the form field "p". Both entry points build a file part and
 * meet in postFile, whose answer ends in onUploadReply. A recording that cannot be read skips the
 * request but takes the same reply path with an error made here, so callers handle one kind of
 * outcome.
 */
#include "app/shell/net/NetWorkConnect.h"

#include "app/shell/AppSettings.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "platform/base/date.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"

namespace {

using foundation::Value;

// The local time of the call, for the uploaded file's name.
std::string fileTimeStamp() { return foundation::DateFormatter("yyyyMMddHHmmss").string(foundation::Date::now()); }

}  // namespace

void NetWorkConnect::postImageWith(std::string imageData, const Value& parameters, const std::string& url,
                                   const std::string& fileName, Result result) {
  net::FilePart file{fileName, foundation::format("head_%@.jpg", fileTimeStamp()), "image/jpeg", std::move(imageData)};
  postFile(std::move(file), parameters, url, Operation::ImageUpload, std::move(result));
}

void NetWorkConnect::postAudioDataWith(const Value& parameters, const std::string& url, const std::string& filePath,
                                       Result result) {
  std::optional<std::string> recording = foundation::files::read(filePath);
  if (!recording) {
    // An empty part would reach the server as a recording of nothing.
    foundation::RunLoop::main().post([result = std::move(result)] {
      // Posted to the main run loop, so on the main thread the caller's result runs only after
      // this method has returned.
      net::Response failed;
      failed.error = net::Error::fileDoesNotExist();
      onUploadReply(failed, Operation::AudioUpload, result);
    });
    return;
  }
  net::FilePart file{"file", foundation::format("sound_%@.mp3", fileTimeStamp()), "audio/mpeg", std::move(*recording)};
  postFile(std::move(file), parameters, url, Operation::AudioUpload, std::move(result));
}

// Uploads always go to host 1, whatever the path.
void NetWorkConnect::postFile(net::FilePart file, const Value& parameters, const std::string& url, Operation operation,
                              Result result) {
  const std::string address = AppSettings::current()->appServer.hosts[0] + url;
  // Only the text under "p" is taken from the scrambled parameters, because it travels as a plain
  // form field beside the file.
  const std::string scrambled = foundation::textOf(foundation::get(getBase64(parameters), "p"));
  makeClient(net::ResponseReader::RawTextPlain, address)
      .postMultipart(address, {{"p", scrambled}}, {std::move(file)},
                     [operation, result = std::move(result)](const net::Response& response) {
                       // The callback captures the operation and the result but not this, so it
                       // does not depend on the connection object.
                       onUploadReply(response, operation, result);
                     });
}

// Uploads keep the stored cookie as it is and know no quiet paths.
void NetWorkConnect::onUploadReply(const net::Response& response, Operation operation, const Result& result) {
  HYActivityIndicator::stopActivityAnimation();
  if (!response.ok()) {
    if (result) result(Value(), response.error);
    return;
  }
  const Value reply = replyObject(response.body, Scrambling::Scrambled);
  // The result receives every decoded reply without an error, whatever its code: a refusal such as
  // 212 has to be read from the reply itself. It runs before actOnResult, which a failed transfer
  // never reaches.
  if (result) result(reply, std::nullopt);
  actOnResult(operation, reply, {});
}
