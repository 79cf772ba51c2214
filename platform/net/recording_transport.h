#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/transport.h"

namespace net {

// A transport for screen tests: it keeps every request and answers only when the test says so.
// Install it with Transport::install() (the test harness does); it works on its own too.
//
//   auto call = transport->expect("velqo/login/");
//   ASSERT_TRUE(call);
//   call.respond(200, {{"Content-Type", "text/plain"}}, body);
//   // The completion runs when the main loop is next pumped.
//
// Thread-safe; answers run the client's completion on the answering thread, and HttpClient
// then posts it to the main loop.
class RecordingTransport final : public Transport {
  struct Pending;
  struct State;

 public:
  // One request waiting for its answer. Empty when expect() found nothing; answering an empty
  // or already answered call does nothing and returns false.
  class Call {
   public:
    Call() = default;
    explicit operator bool() const { return pending_ != nullptr; }
    const Request& request() const;

    bool respond(int status, Headers headers = {}, std::string body = {});
    bool fail(Error error);

   private:
    friend class RecordingTransport;
    Call(std::shared_ptr<State> state, std::shared_ptr<Pending> pending)
        : state_(std::move(state)), pending_(std::move(pending)) {}
    bool answer(Response response);

    std::shared_ptr<State> state_;
    std::shared_ptr<Pending> pending_;
  };

  RecordingTransport();
  ~RecordingTransport() override;

  void send(Request request, Done done) override;

  // Every request sent so far, answered or not, in the order sent.
  std::vector<Request> requests() const;
  // The oldest request not yet taken by expect() whose address ends with `suffix`, or whose
  // address without its query string does; taking it means the next expect() of the same
  // suffix finds the request after it.
  Call expect(std::string_view suffix);
  // Requests sent but not yet answered.
  std::size_t pendingCount() const;

 private:
  std::shared_ptr<State> state_;  // Shared with the calls handed out.
};

}  // namespace net
