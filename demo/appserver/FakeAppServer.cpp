/*
 * Matches the app's recorded requests against the hosts in the settings and hands them to a test
 * as parsed server requests. Taking a request pairs the parsed fields with the recorded call, and
 * the later reply or failure goes back through that call. Listing the sent requests parses the
 * transport's record afresh and takes nothing.
 */
#include "demo/appserver/FakeAppServer.h"

#include <optional>

#include "app/shell/AppSettings.h"

namespace demo {
namespace {

std::string_view queryOf(std::string_view address) {
  const auto mark = address.find('?');
  return mark == std::string_view::npos ? std::string_view() : address.substr(mark + 1);
}

// The request as the server reads it, when it went to that path on one of the hosts.
std::optional<ServerRequest> readSent(const net::Request& sent, std::string_view path,
                                      const std::array<std::string, 4>& hosts) {
  const auto [host, rest] = splitAddress(sent.url, hosts);
  // The path must end where the address does or at a "?": "velqo/shake" matches "velqo/shake?a=1"
  // but not "velqo/shake/2".
  if (host == 0 || (rest != path && !rest.starts_with(std::string(path) + "?"))) return std::nullopt;
  std::vector<net::FilePart> parts;
  // Plain fields become parts with an empty file name, which is how ServerRequest::read tells them
  // from files.
  for (const auto& [name, value] : sent.fields) parts.push_back({name, {}, {}, value});
  for (const auto& file : sent.files) parts.push_back(file);
  return ServerRequest::read(host, sent.method, std::string(path), sent.headers.value("cookie"), std::move(parts),
                             queryOf(sent.url));
}

}  // namespace

bool FakeRequest::reply(const foundation::Value& json, std::string setCookie) {
  return reply(ServerReply::json(json, std::move(setCookie)));
}

bool FakeRequest::reply(const ServerReply& reply) { return call_.respond(reply.status, reply.headers(), reply.body); }

bool FakeRequest::fail(net::Error error) { return call_.fail(std::move(error)); }

FakeRequest& FakeAppServer::expect(std::string_view path) {
  const auto& hosts = AppSettings::current()->appServer.hosts;
  // Added even when no call is found, so there is an object to return; a deque keeps references to
  // its elements valid as it grows at the end.
  FakeRequest& request = taken_.emplace_back();
  for (const std::string& host : hosts) {
    auto call = http_.expect(host + std::string(path));
    if (!call) continue;
    // Assigns the base part only, and before the call it reads from is moved away.
    if (auto read = readSent(call.request(), path, hosts)) static_cast<ServerRequest&>(request) = std::move(*read);
    request.call_ = std::move(call);
    break;
  }
  return request;
}

std::vector<ServerRequest> FakeAppServer::sent(std::string_view path) const {
  const auto& hosts = AppSettings::current()->appServer.hosts;
  std::vector<ServerRequest> found;
  for (const auto& request : http_.requests()) {
    if (auto read = readSent(request, path, hosts)) found.push_back(std::move(*read));
  }
  return found;
}

}  // namespace demo
