/*
 * Runs NetWorkConnect against a loopback server that records what it receives, to pin down the
 * request itself: host, path, query, cookie and form parts. It also covers the ways a request can
 * fail and what is left on screen afterwards. A test registers handlers for its paths, sends
 * through await, which hands over a completion callback and returns the answer, and then inspects
 * the recorded requests. Failures are produced by swapping the first host for a stopped server, by
 * shortening the time-out, or by bad replies.
 */
#include "app/shell/net/NetWorkConnect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/shell/AppSettings.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/view_controller.h"
#include "tests/app/shell/app_server_fixture.h"

namespace {

using demo::LoopbackAppServer;
using demo::ServerReply;
using demo::ServerRequest;
using foundation::Value;

constexpr const char* kNow = "1456797600";  // the harness's clock, 2016-03-01 10:00:00 +08:00
// kNow written as year, month, day, hour, minute and second at +08:00; it forms part of the
// uploaded files' names.
constexpr const char* kStamp = "20160301100000";

ServerReply success(const ServerRequest&) { return ServerReply::json({{"result", 1}}); }

// The address of a server that has stopped: nothing listens there.
std::string closedHost() {
  const auto stopped = LoopbackAppServer::start();
  // The address is copied into the result before the server object is destroyed at the end of the
  // function. The fixed address is used if no server could be started.
  return stopped ? stopped->hosts()[0] : "http://127.0.0.1:9/";
}

using NetWorkConnectLoopback = AppServerLoopback;

TEST_F(NetWorkConnectLoopback, EachPathReachesItsHostExactlyAsWritten) {
  struct Case {
    const char* path;
    int host;
  };
  // The choice of host depends on the exact text of the path. "velqo/friendinfo/" goes to host 4,
  // but without the last slash it goes to host 1, as does "velqo/updateuserstate/" with one too
  // many.
  const Case cases[] = {
      {"velqo/login/", 1},     {"velqo/updateuserstate", 2},  {"velqo/chatstatusreport", 3}, {"velqo/friendinfo/", 4},
      {"velqo/imagealbum", 4}, {"/velqo/watchmanlist", 4},    {"velqo/friendinfo", 1},       {"velqo/watchmanlist", 1},
      {"/velqo/shake", 1},     {"velqo/updateuserstate/", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    loopback->on(c.path, success);
    const Answer answer = await([&](auto done) { NetWorkConnect::manager()->postDataWith({}, c.path, done); });
    EXPECT_FALSE(answer.error);
    const auto requests = received(c.path);
    ASSERT_EQ(requests.size(), 1u) << "a leading \"/\" arrives as \"//\" after the host, nothing normalised";
    EXPECT_EQ(requests[0].host, c.host);
  }
}

TEST_F(NetWorkConnectLoopback, TheFixedParametersReplaceTheCallersAndNothingIsEscaped) {
  loopback->on("velqo/profile", success);
  // Two keys clash with the fixed parameters on purpose: "appid" and "time".
  const Value parameters{{"appid", "99"}, {"name", "李 a&b=c+d"}, {"time", 0}, {"n", 2.5}};
  await([&](auto done) { NetWorkConnect::manager()->postDataWith(parameters, "velqo/profile", done); });
  // A null Value stands for no parameters; the fixed ones are still sent.
  await([&](auto done) { NetWorkConnect::manager()->postDataWith(Value(), "velqo/profile", done); });
  const auto requests = received("velqo/profile");
  ASSERT_EQ(requests.size(), 2u);
  // The fixed values take the caller's places: appid 99 becomes 10001 at the front and time 0
  // becomes the clock's value in the middle. Version was not given, so it is added at the end.
  EXPECT_EQ(requests[0].query, std::string("appid=10001&name=李 a&b=c+d&time=") + kNow + "&n=2.5&version=2.0.1");
  // The value "李 a&b=c+d" is cut at the "&": the name keeps "李 a" and a new key "b" gets "c+d".
  EXPECT_EQ(requests[0].param("name"), "李 a") << "the server splits an unescaped value";
  EXPECT_EQ(requests[0].param("b"), "c+d");
  EXPECT_EQ(requests[1].query, std::string("appid=10001&version=2.0.1&time=") + kNow);
  EXPECT_EQ(requests[1].parts.size(), 1u) << "the one form field \"p\"";
}

TEST_F(NetWorkConnectLoopback, TheCookieOfAFormReplyIsReplayedAndUploadsNeverChangeIt) {
  // Hands out a session cookie only to a request that came without one. Later replies carry an
  // empty cookie, which must not wipe the stored one.
  loopback->on("velqo/a", [](const ServerRequest& request) {
    return ServerReply::json({{"result", 1}}, request.cookie.empty() ? "sid=1; path=/; HttpOnly" : "");
  });
  // The upload's reply offers another cookie, to prove that it is not taken over.
  loopback->on("uploadimage/", [](const ServerRequest&) { return ServerReply::json({{"result", 1}}, "sid=2"); });
  const auto post = [&] { await([&](auto done) { NetWorkConnect::manager()->postDataWith({}, "velqo/a", done); }); };

  post();
  post();
  // Placed between two form posts, so the last post reveals whether the upload changed the cookie.
  await([&](auto done) { NetWorkConnect::manager()->postImageWith("jpeg", {}, "uploadimage/", "file", done); });
  post();

  const auto requests = received("velqo/a");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].cookie, "");
  EXPECT_EQ(requests[1].cookie, "sid=1; path=/; HttpOnly") << "sent back as it came, attributes and all";
  EXPECT_EQ(received("uploadimage/").at(0).cookie, "sid=1; path=/; HttpOnly");
  EXPECT_EQ(requests[2].cookie, "sid=1; path=/; HttpOnly") << "neither an empty Set-Cookie nor an upload changes it";

  // A second server at its own address stands for the outside service, so its recorded request
  // shows whether the cookie leaks there.
  const auto outside = LoopbackAppServer::start();
  ASSERT_TRUE(outside);
  outside->on("sns/userinfo", [](const ServerRequest&) { return ServerReply::raw(R"({"nickname":"n"})"); });
  const Answer info = await([&](auto done) {
    NetWorkConnect::manager()->WXLoginaWith({{"access_token", "t"}, {"openid", "o"}},
                                            outside->hosts()[0] + "sns/userinfo?", done);
  });
  EXPECT_EQ(info.reply, (Value{{"nickname", "n"}}));
  ASSERT_EQ(outside->requestCount(), 1u);
  EXPECT_EQ(outside->requests()[0].cookie, "") << "the session cookie stays with the application server";

  // Loads the stored defaults again before the check, so the value has to come from storage and
  // not from memory.
  foundation::UserDefaults::standard().reloadForTest();
  EXPECT_EQ(foundation::UserDefaults::standard().stringFor(kHttpCookieKey), "sid=1; path=/; HttpOnly")
      << "kept across restarts";
}

TEST_F(NetWorkConnectLoopback, UploadsGoToHostOneAsTheFieldThenTheFile) {
  loopback->on("uploadimage/", success);
  loopback->on("/uploadaudio", success);
  // The length is given because the data contains a zero byte: 4 marker bytes, "jpeg", the zero
  // and "bytes" make 14. Without it the string would end at the zero and the test would miss a
  // truncated upload.
  const std::string jpeg("\xff\xd8\xff\xe0jpeg\0bytes", 14);
  await([&](auto done) {
    NetWorkConnect::manager()->postImageWith(jpeg, Value{{"image_type", 1}}, "uploadimage/", "file", done);
  });
  const std::string recording = foundation::files::documentsDir() + "/voice.mp3";
  ASSERT_TRUE(foundation::files::writeAtomic(recording, std::string("ID3\0mp3", 7)));
  await([&](auto done) {
    NetWorkConnect::manager()->postAudioDataWith(Value{{"duration", 7}}, "/uploadaudio", recording, done);
  });

  const auto image = received("uploadimage/").at(0);
  EXPECT_EQ(image.host, 1);
  // The parameters travel in the first part, "p", and the file in the second.
  ASSERT_EQ(image.parts.size(), 2u);
  EXPECT_EQ(image.parts[0].name, "p");
  EXPECT_EQ(image.parts[0].fileName, "");
  EXPECT_EQ(image.parts[1].name, "file");
  EXPECT_EQ(image.parts[1].fileName, std::string("head_") + kStamp + ".jpg");
  EXPECT_EQ(image.parts[1].contentType, "image/jpeg");
  EXPECT_EQ(image.parts[1].data, jpeg);
  // The caller's parameter comes first, followed by appid, version and time.
  EXPECT_EQ(image.query, std::string("image_type=1&appid=10001&version=2.0.1&time=") + kNow);

  const auto audio = received("/uploadaudio").at(0);
  EXPECT_EQ(audio.host, 1);
  ASSERT_EQ(audio.parts.size(), 2u);
  EXPECT_EQ(audio.parts[0].name, "p");
  EXPECT_EQ(audio.parts[1].name, "file");
  EXPECT_EQ(audio.parts[1].fileName, std::string("sound_") + kStamp + ".mp3");
  EXPECT_EQ(audio.parts[1].contentType, "audio/mpeg");
  EXPECT_EQ(audio.parts[1].data, std::string("ID3\0mp3", 7));
  EXPECT_EQ(audio.param("duration"), "7");
}

TEST_F(NetWorkConnectLoopback, AMissingRecordingIsNotSent) {
  // Started by hand, so the last check shows that the failed upload stops the spinner although
  // nothing was sent.
  HYActivityIndicator::startActivityAnimation(*h.top()->view());
  const Answer answer = await([&](auto done) {
    NetWorkConnect::manager()->postAudioDataWith({}, "/uploadaudio", foundation::files::tmpDir() + "/none.mp3", done);
  });
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->code, net::kErrorFileDoesNotExist);
  // Starting the app already causes requests, so the total is compared with the count taken at
  // launch instead of with zero.
  EXPECT_EQ(loopback->requestCount(), launchRequests);
  EXPECT_FALSE(HYActivityIndicator::isAnimating());
}

// A handler that keeps its request until the test lets it go (or a few seconds pass). The
// server's workers run copies of the handler, which share the gate: one still on its way out
// finds it alive after the case is over.
class Gate {
 public:
  // Blocks the calling worker until the gate opens. The wait gives up the mutex, so other workers
  // can enter and release can open the gate. The success reply comes back whether the gate opened
  // or the 5 seconds ran out.
  ServerReply hold() {
    std::unique_lock lock(mutex_);
    ++inside_;
    released_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
    --inside_;
    left_.notify_all();
    return ServerReply::json({{"result", 1}});
  }
  // Lets every request go, then waits (a few seconds at most) until each has left.
  void release() {
    // Changes open_ under the mutex, so a worker that is about to wait cannot miss the signal. A
    // request that arrives later finds the gate open and passes at once.
    std::unique_lock lock(mutex_);
    open_ = true;
    released_.notify_all();
    left_.wait_for(lock, std::chrono::seconds(5), [this] { return inside_ == 0; });
  }

 private:
  // Guards open_ and inside_; both conditions wait on it.
  std::mutex mutex_;
  std::condition_variable released_;
  std::condition_variable left_;
  // Never set back to false, so a gate serves one case and the loop below makes a new one each
  // round.
  bool open_ = false;
  // Workers currently in hold. Each takes itself off the count before it signals left_.
  int inside_ = 0;
};

// The ways a request can go wrong, for each operation: what the callback gets, what is shown.
TEST_F(NetWorkConnectLoopback, FailuresReachTheCallerAndLeaveNoSpinner) {
  enum class Operation { Form, Image, Audio, Outside };
  struct Case {
    const char* name;
    Operation operation;
    ServerReply reply;  // ignored for "down" and "slow"
    // No value means that the callback gets no error, even though the reply could not be used.
    std::optional<int> error;
    bool dataErrorToast;
  };
  const ServerReply garbage = ServerReply::raw("<html>oops</html>", 200, "text/html");
  const ServerReply plainGarbage = ServerReply::raw("not scrambled, not json, long enough to be unscrambled");
  // A form post accepts any content type, so the HTML page reaches the parser and ends as a
  // data-error toast without an error. An image upload turns the same page down by its type, with
  // an error and no toast. A JSON array is well formed but not a dictionary, and a form post
  // treats it like garbage.
  const Case cases[] = {
      {"form, garbage of any type", Operation::Form, garbage, std::nullopt, true},
      {"form, status 500", Operation::Form, ServerReply::raw("", 500), net::kErrorBadStatus, false},
      {"form, a JSON array", Operation::Form, ServerReply::json(Value::array({1})), std::nullopt, true},
      {"image, not text/plain", Operation::Image, garbage, net::kErrorUnacceptableContentType, false},
      {"image, garbage as text/plain", Operation::Image, plainGarbage, std::nullopt, true},
      {"audio, garbage as text/plain", Operation::Audio, plainGarbage, std::nullopt, true},
      {"outside, not JSON", Operation::Outside, plainGarbage, net::kErrorNotJson, false},
      {"form, server down", Operation::Form, {}, net::kErrorCannotConnect, false},
      {"image, server down", Operation::Image, {}, net::kErrorCannotConnect, false},
      {"form, slow past the time-out", Operation::Form, {}, net::kErrorTimedOut, false},
      {"audio, slow past the time-out", Operation::Audio, {}, net::kErrorTimedOut, false},
  };
  const std::string recording = foundation::files::documentsDir() + "/voice.mp3";
  ASSERT_TRUE(foundation::files::writeAtomic(recording, "mp3"));
  const auto liveHosts = loopback->hosts();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // The end of the row's name decides how it runs: "server down" gets a dead host and "time-out"
    // a held reply. Renaming a row can change what it tests.
    const bool isDown = name.ends_with("down");
    const bool isSlow = name.ends_with("time-out");
    const auto gate = std::make_shared<Gate>();
    // Nothing of the case by reference: the server's copy may run once the case is over.
    LoopbackAppServer::Handler handler = [gate, isSlow, reply = c.reply](const ServerRequest&) {
      return isSlow ? gate->hold() : reply;
    };
    // Registered again each round, so the paths answer with this row's reply and not the previous
    // one's.
    for (const char* path : {"velqo/a", "uploadimage/", "/uploadaudio", "sns/userinfo"}) loopback->on(path, handler);
    AppSettings settings = *AppSettings::current();
    // Restores the working hosts, since an earlier "down" row may have replaced the first one.
    settings.appServer.hosts = liveHosts;
    // Index 0 is host 1, where the form and upload paths used here go.
    if (isDown) settings.appServer.hosts[0] = closedHost();
    // Far shorter than the 5 seconds the gate can hold a reply, so a slow row fails by time-out
    // before any reply is sent.
    settings.appServer.requestTimeout = isSlow ? 0.3 : 5;
    AppSettings::setCurrent(settings);
    HYActivityIndicator::startActivityAnimation(*h.top()->view());
    // Clears what earlier rows left on screen, because the checks below count overlays.
    h.overlays().clear();

    const Answer answer = await([&](NetWorkConnect::Result done) {
      auto client = NetWorkConnect::manager();
      switch (c.operation) {
        case Operation::Form:
          return client->postDataWith({}, "velqo/a", done);
        case Operation::Image:
          return client->postImageWith("jpeg", {}, "uploadimage/", "file", done);
        case Operation::Audio:
          return client->postAudioDataWith({}, "/uploadaudio", recording, done);
        case Operation::Outside:
          return client->WXLoginaWith({{"openid", "o"}}, liveHosts[0] + "sns/userinfo?", done);
      }
    });
    // Comes after the answer on purpose: opened earlier, the gate would let the reply through
    // before the time-out. In rows that are not slow no worker is inside, so this returns at once.
    gate->release();

    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.reply.is_null());
    // Reduces the error to its code, so "no error" and a given code can be compared in one step.
    EXPECT_EQ(answer.error ? std::optional<int>(answer.error->code) : std::nullopt, c.error);
    EXPECT_EQ(h.overlays().showing(kDataErrorText), c.dataErrorToast);
    if (!c.dataErrorToast) {
      EXPECT_EQ(h.overlays().onScreenCount(), 0u) << "a failure shows nothing";
    }
    // The spinner is not checked after an outside GET, so it may still be turning when that row
    // ends.
    if (c.operation != Operation::Outside) {
      EXPECT_FALSE(HYActivityIndicator::isAnimating());
    }
    EXPECT_TRUE(UserModel::logInState()) << "a failure logs nobody out";
    h.advance(1);
  }
  // Leaves nothing turning for later tests, even if a row above failed.
  HYActivityIndicator::stopActivityAnimation();
}

TEST_F(NetWorkConnectLoopback, AFailedFormPostHidesTheHudOnlyForACaller) {
  AppSettings settings = *AppSettings::current();
  settings.appServer.hosts[0] = closedHost();
  AppSettings::setCurrent(settings);
  auto& screen = *h.top()->view();

  CyHudView::startAnimation("正在加载", screen);
  HYActivityIndicator::startActivityAnimation(screen);
  // There is no callback to wait for, so the end of this request is noticed by the spinner
  // stopping.
  NetWorkConnect::manager()->postDataWith({}, "velqo/a", nullptr);
  EXPECT_TRUE(h.pumpUntil([] { return !HYActivityIndicator::isAnimating(); }, 5))
      << "the spinner stops also without a caller";
  EXPECT_TRUE(CyHudView::isVisible()) << "without a callback the HUD is left alone";

  // The same request with a callback, while the HUD from above is still up: now it has to go.
  const Answer answer = await([&](auto done) { NetWorkConnect::manager()->postDataWith({}, "velqo/a", done); });
  EXPECT_EQ(answer.error->code, net::kErrorCannotConnect);
  EXPECT_FALSE(CyHudView::isVisible());
}

TEST_F(NetWorkConnectLoopback, AToastOfAFailureCallbackStaysUp) {
  AppSettings settings = *AppSettings::current();
  settings.appServer.hosts[0] = closedHost();
  AppSettings::setCurrent(settings);
  CyHudView::startAnimation("正在加载", *h.top()->view());
  const Answer answer = await([&](auto done) {
    // The toast is put up from inside the failure callback while the HUD was showing. This pins
    // the order: the HUD has to be hidden before the callback runs, or hiding it could take the
    // new toast down too.
    NetWorkConnect::manager()->postDataWith({}, "velqo/a", [done](const Value& reply, const auto& error) {
      done(reply, error);
      CyHudView::showMessage("登录超时，请重试");
    });
  });
  ASSERT_TRUE(answer.error);
  EXPECT_TRUE(h.overlays().showing("登录超时，请重试"));
}

}  // namespace
