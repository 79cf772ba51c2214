/*
 * Checks the parts of NetWorkConnect that can be read directly: the checksum added to a set of
 * parameters, the URLs of the two GET calls, and the form post that sends its fields in the open.
 * The tests use the shared Screens fixture; those that send something start the app first, then
 * catch the request at the fake HTTP layer or the fake server and compare it with what was passed
 * in.
 */
#include <gtest/gtest.h>

#include "app/shell/AppSettings.h"
#include "app/shell/net/NetWorkConnect.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

using Unscrambled = Screens;

TEST_F(Unscrambled, TheChecksumCoversTheSortedKeysButTheProfileTexts) {
  AppSettings settings = AppSettings::defaults();
  // A known salt makes the expected checksum below a constant; it has to be in place before
  // getParameter runs.
  settings.appServer.checksumSalt = "0123456789abcdefghi";
  AppSettings::setCurrent(settings);
  // Of the caller's five keys only "a" and "b" enter the checksum, together with the added appid
  // and version. "page", "nick_name" and "tags" are sent but not covered. The last ten characters
  // of "chk" are the time, 1456797600.
  const Value signedParameters = NetWorkConnect::manager()->getParameter(
      Value{{"page", "3"}, {"b", "2"}, {"nick_name", "小明"}, {"a", 1}, {"tags", "x,y"}});
  EXPECT_EQ(signedParameters, (Value{{"page", "3"},
                                     {"b", "2"},
                                     {"nick_name", "小明"},
                                     {"a", 1},
                                     {"tags", "x,y"},
                                     {"appid", "10001"},
                                     {"version", "2.0.1"},
                                     // MD5 of salt, a1 appid10001 b2 version2.0.1, time; then time.
                                     {"chk", "ce267b208cbe6534f47b409743d3bb031456797600"}}));
}

TEST_F(Unscrambled, TheOutsideGetAppendsTheParametersAsTheyAreAndTheAppGetAddsAppAndVersion) {
  start(true);
  NetWorkConnect::manager()->WXLoginaWith(Value{{"access_token", "t 1"}, {"openid", "o"}},
                                          "https://api.example.com/sns/userinfo?", nullptr);
  auto call = h.http().expect("sns/userinfo");
  ASSERT_TRUE(call);
  EXPECT_EQ(call.request().method, "GET");
  // The space in "t 1" is escaped as %20, unlike in the form post, where values go out as they
  // are.
  EXPECT_EQ(call.request().url, "https://api.example.com/sns/userinfo?access_token=t%201&openid=o&")
      << "no fixed parameters, the last \"&\" kept";

  // The "?" belongs to the address passed in; the server sees the path without it, and the number
  // 2 arrives as the text "2".
  NetWorkConnect::manager()->getDataWith(Value{{"page", 2}}, "velqo/list?", nullptr);
  auto& list = server.expect("velqo/list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list.host, 1);
  EXPECT_EQ(list.method, "GET");
  EXPECT_EQ(list.paramValues(), (Value{{"page", "2"}, {"appid", "10001"}, {"version", "2.0.1"}})) << "no time";
}

TEST_F(Unscrambled, ThePlainFormSendsItsFieldsAsTheyAreAndReadsPlainJson) {
  start(true);
  Value replied;
  NetWorkConnect::manager()->postDatawithFinalParameter(Value{{"a", "x&y"}}, "velqo/plain",
                                                        [&](const Value& reply, const auto&) { replied = reply; });
  auto& plain = server.expect("velqo/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.host, 1);
  EXPECT_EQ(plain.query, "") << "no \"p\"";
  // The "&" inside the value survives, so this form escapes its fields, while appid and version
  // are added without a time.
  EXPECT_EQ(plain.paramValues(), (Value{{"a", "x&y"}, {"appid", "10001"}, {"version", "2.0.1"}}));
  // Sent as raw text, because this call reads its reply as plain JSON.
  plain.reply(ServerReply::raw(R"({"result":0,"msg":"稍后再试"})"));
  h.runUntilIdle();
  EXPECT_EQ(replied, (Value{{"result", 0}, {"msg", "稍后再试"}}));
  EXPECT_TRUE(h.overlays().showing("稍后再试"));

  // The check further down counts all overlays, so the first toast has to be gone by then.
  h.advance(1);
  NetWorkConnect::manager()->postDatawithFinalParameter({}, "/velqo/shake", nullptr);
  // The reply has a message and a code other than 1, so it is the path that keeps the toast away.
  server.expect("/velqo/shake").reply(ServerReply::raw(R"({"result":43,"msg":"徒弟已满"})"));
  h.runUntilIdle();
  EXPECT_EQ(h.overlays().onScreenCount(), 0u) << "a quiet path";
  EXPECT_TRUE(UserModel::logInState()) << "the plain form gives no code a meaning but the toast";
}

}  // namespace
