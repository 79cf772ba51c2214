#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/net/AppServerApi.h"
#include "platform/base/object.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

// User-defaults key of the application server's cookie: the last non-empty "Set-Cookie" of a
// form post's reply, sent back unchanged as the header "cookie".
inline constexpr const char* kHttpCookieKey = "KEY_HTTPCOOKE";
// The app's id at the application server, sent as "appid".
inline constexpr const char* kAppId = "10001";
// Shown for an unsuccessful reply without a message of its own.
inline constexpr const char* kDataErrorText = "数据异常";

// The one client through which the app talks to its application server. A request's
// parameters get the fixed "appid", "version" and "time", are joined into one query text and
// scrambled into the form field "p"; the host is chosen by the exact path; the scrambled reply
// is unscrambled, parsed and handed to the caller's callback, and only then is its "result"
// given its app-wide meaning (logout, the account-disabled notice, profile completion or a
// toast). The same client uploads images and voice recordings, and reads user information from
// the QQ and WeChat login services.
//
// No per-request state: every operation makes its own HTTP client and its completions keep
// what they need. Call from the main thread; callbacks run once, later, on the main thread.
class NetWorkConnect : public foundation::Object {
  FOUNDATION_CLASS(NetWorkConnect)

 public:
  // (reply, error): the parsed reply, or null when there is none; the transport's error, or
  // nothing. A reply that cannot be unscrambled or parsed comes as (null, nothing).
  using Result = std::function<void(const foundation::Value& reply, const std::optional<net::Error>& error)>;

  // Made on first use, exactly once even under concurrent first calls.
  static std::shared_ptr<NetWorkConnect> manager();

  // Posts the parameters (a dictionary of texts and numbers, or null) to the path's host.
  void postDataWith(const foundation::Value& parameters, const std::string& url, Result result);
  // Uploads JPEG bytes to host 1 as the file part `fileName` ("file" at every call site),
  // named "head_<local time>.jpg".
  void postImageWith(std::string imageData, const foundation::Value& parameters, const std::string& url,
                     const std::string& fileName, Result result);
  // Uploads the MP3 recording at `filePath` to host 1 as the part "file", named
  // "sound_<local time>.mp3". A file that cannot be read is not sent: the callback gets the
  // failure kErrorFileDoesNotExist.
  void postAudioDataWith(const foundation::Value& parameters, const std::string& url, const std::string& filePath,
                         Result result);
  // GETs the full address of an outside login service's user-info endpoint (ending in "?")
  // with the parameters appended as they are, unscrambled and without the fixed parameters.
  void WXLoginaWith(const foundation::Value& parameters, const std::string& url, Result result);
  // A GET of host 1 + path with the parameters, "appid" and "version" appended, unscrambled;
  // the reply is handled as an outside service's. Nothing in the app calls it.
  void getDataWith(const foundation::Value& parameters, const std::string& url, Result result);
  // A plain (unscrambled) form post of the parameters, "appid" and "version" to host 1 + path;
  // the reply is read as plain JSON. Nothing in the app calls it.
  void postDatawithFinalParameter(const foundation::Value& parameters, const std::string& url, Result result);

  // {"p": the scrambled query of the parameters with the fixed ones set}.
  foundation::Value getBase64(const foundation::Value& parameters) const;
  // The parameters with "appid", "version" and the request checksum "chk".
  foundation::Value getParameter(const foundation::Value& parameters) const;
  // Seconds since 1970, fraction cut off, in decimal.
  std::string getUnixStr() const;
  // The reply's "msg", or "数据异常" when it has none. The code is not consulted.
  std::string messageWithReturnCode(std::int64_t code, const foundation::Value& reply) const;

  // The paths on which an unsuccessful result shows no toast (exact comparison).
  static bool isDontMessageURL(std::string_view path);
  // Answers no.
  static bool isMyAdvistorList(const foundation::Value& reply);

  // The base address of the host that serves the path (exact comparison), from AppSettings.
  static std::string hostForPath(std::string_view path);

 private:
  // Which operation a reply answers: each gives the result codes a meaning of its own.
  enum class Operation { FormPost, ImageUpload, AudioUpload, OutsideService };

  // The body as a JSON object, unscrambled first or not; null when it is none.
  enum class Scrambling { Scrambled, Plain };
  static foundation::Value replyObject(const std::string& body, Scrambling scrambling);
  static net::HttpClient makeClient(net::ResponseReader reader, std::string_view address);
  void postFile(net::FilePart file, const foundation::Value& parameters, const std::string& url, Operation operation,
                Result result);
  void getOutside(std::string address, Result result);
  static void onFormReply(const net::Response& response, const std::string& path, const Result& result);
  static void onUploadReply(const net::Response& response, Operation operation, const Result& result);
  static void onOutsideReply(const net::Response& response, const Result& result);
  static void onPlainFormReply(const net::Response& response, const std::string& path, const Result& result);
  static void actOnResult(Operation operation, const foundation::Value& reply, std::string_view path);
};
