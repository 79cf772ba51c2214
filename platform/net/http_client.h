#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http_message.h"
#include "platform/net/response_reader.h"
#include "platform/net/transport.h"

namespace net {

// Sends form posts, multipart uploads and GETs and hands each response to its completion on
// the main loop (foundation::RunLoop::main()), so completions run only while the main loop is
// pumped. A client is a cheap value: make one per request or keep one; requests outlive it.
// There is no cookie jar: callers that keep a cookie send it as a header field themselves.
// The request methods may be called from any thread.
class HttpClient {
 public:
  using Completion = std::function<void(const Response&)>;

  static constexpr double kDefaultTimeout = 60;

  // A null transport means Transport::shared(), looked up at each request.
  explicit HttpClient(ResponseReader reader = ResponseReader::Raw, std::shared_ptr<Transport> transport = nullptr);

  // Seconds a request may go without any progress before it fails with kErrorTimedOut.
  void setTimeout(double seconds) { timeout_ = seconds; }
  double timeout() const { return timeout_; }
  // A header field for every request of this client, set after the body's own fields (so it
  // replaces one of the same name).
  void setHeader(std::string name, std::string value);

  // "application/x-www-form-urlencoded" body of the fields, escaped by escapeFormValue.
  void postForm(std::string url, FormFields fields, Completion done) const;
  // "multipart/form-data": the fields, then the file parts.
  void postMultipart(std::string url, FormFields fields, std::vector<FilePart> files, Completion done) const;
  // `url` is used as given: escape it first (escapeURL) if it holds raw text.
  void get(std::string url, Completion done) const;

 private:
  void send(Request request, Completion done) const;

  ResponseReader reader_;
  std::shared_ptr<Transport> transport_;
  double timeout_ = kDefaultTimeout;
  Headers headers_;
};

}  // namespace net
