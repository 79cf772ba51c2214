#include "platform/net/recording_transport.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace net {

struct RecordingTransport::Pending {
  Request request;
  Done done;  // Empty once answered.
};

struct RecordingTransport::State {
  std::mutex mutex;
  std::vector<Request> sent;
  std::deque<std::shared_ptr<Pending>> untaken;
  std::size_t unanswered = 0;
};

RecordingTransport::RecordingTransport() : state_(std::make_shared<State>()) {}
RecordingTransport::~RecordingTransport() = default;

void RecordingTransport::send(Request request, Done done) {
  auto pending = std::make_shared<Pending>(Pending{request, std::move(done)});
  std::lock_guard lock(state_->mutex);
  state_->sent.push_back(std::move(request));
  state_->untaken.push_back(std::move(pending));
  ++state_->unanswered;
}

std::vector<Request> RecordingTransport::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->sent;
}

RecordingTransport::Call RecordingTransport::expect(std::string_view suffix) {
  const auto matches = [suffix](const std::shared_ptr<Pending>& pending) {
    const std::string_view url = pending->request.url;
    if (url.ends_with(suffix)) return true;
    const auto query = url.find('?');
    return query != std::string_view::npos && url.substr(0, query).ends_with(suffix);
  };
  std::lock_guard lock(state_->mutex);
  auto& untaken = state_->untaken;
  const auto found = std::find_if(untaken.begin(), untaken.end(), matches);
  if (found == untaken.end()) return {};
  auto pending = std::move(*found);
  untaken.erase(found);
  return Call(state_, std::move(pending));
}

std::size_t RecordingTransport::pendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->unanswered;
}

const Request& RecordingTransport::Call::request() const {
  static const Request kNone;
  return pending_ ? pending_->request : kNone;
}

bool RecordingTransport::Call::respond(int status, Headers headers, std::string body) {
  Response response;
  response.status = status;
  response.headers = std::move(headers);
  response.body = std::move(body);
  return answer(std::move(response));
}

bool RecordingTransport::Call::fail(Error error) {
  Response response;
  response.error = std::move(error);
  return answer(std::move(response));
}

bool RecordingTransport::Call::answer(Response response) {
  if (!pending_) return false;
  Done done;
  {
    std::lock_guard lock(state_->mutex);
    if (!pending_->done) return false;
    done = std::exchange(pending_->done, nullptr);
    --state_->unanswered;
  }
  done(std::move(response));
  return true;
}

}  // namespace net
