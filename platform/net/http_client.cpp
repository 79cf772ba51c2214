#include "platform/net/http_client.h"

#include "platform/base/run_loop.h"
#include "platform/net/form_encoding.h"

namespace net {

HttpClient::HttpClient(ResponseReader reader, std::shared_ptr<Transport> transport)
    : reader_(reader), transport_(std::move(transport)) {}

void HttpClient::setHeader(std::string name, std::string value) { headers_.set(std::move(name), std::move(value)); }

void HttpClient::postForm(std::string url, FormFields fields, Completion done) const {
  Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers.set("Content-Type", "application/x-www-form-urlencoded");
  request.body = encodeForm(fields);
  request.fields = std::move(fields);
  send(std::move(request), std::move(done));
}

void HttpClient::postMultipart(std::string url, FormFields fields, std::vector<FilePart> files, Completion done) const {
  const std::string boundary = makeBoundary();
  Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
  request.body = encodeMultipart(fields, files, boundary);
  request.fields = std::move(fields);
  request.files = std::move(files);
  send(std::move(request), std::move(done));
}

void HttpClient::get(std::string url, Completion done) const {
  Request request;
  request.method = "GET";
  request.url = std::move(url);
  send(std::move(request), std::move(done));
}

void HttpClient::send(Request request, Completion done) const {
  for (const auto& [name, value] : headers_.fields()) request.headers.set(name, value);
  request.timeout = timeout_;
  const auto transport = transport_ ? transport_ : Transport::shared();
  transport->send(std::move(request), [reader = reader_, done = std::move(done)](Response response) mutable {
    readResponse(reader, response);
    foundation::RunLoop::main().post([done = std::move(done), response = std::move(response)] {
      if (done) done(response);
    });
  });
}

}  // namespace net
