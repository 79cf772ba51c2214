#include <gtest/gtest.h>

#include <string>

#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "platform/foundation/base64.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using foundation::base64::encode;

class Scrambler : public Shell {
 protected:
  ScramblerSettings settings() const { return AppSettings::current()->scrambler; }

  // One layer as the server builds it: the prefix, then the Base64 text with its fillers.
  std::string layer(std::string_view prefix, std::string_view bytes, const std::array<std::size_t, 3>& at) const {
    std::string text = encode(bytes);
    for (const std::size_t index : at) text.insert(index, 1, settings().filler);
    return std::string(prefix) + text;
  }
  std::string outerLayer(std::string_view middle) const {
    return layer(settings().outerPrefix, middle, settings().outerInsertions);
  }
};

TEST_F(Scrambler, MatchesTheServersFormWithTheBuiltInConstants) {
  // Worked out by hand from the shared constants: any change here breaks every request.
  const std::string query = "appid=10001&version=2.0&time=1456797600&nick_name=小明";
  const std::string scrambled =
      "Pq5WnZ8xCa2KSms3UXpMSMnZYcDlMbVMc0c1RiNk5jWTFoR2Y4RHMVFM1lNWE1CTXdhV1E5TVRBd01ERW1kbVZ5YzJsdmJqMHlMakFtZEdsdF"
      "pUMHhORFUyTnprM05qQXdKbTVwWTJ0ZmJtRnRaVDNsc0kvbW1JND0=";
  EXPECT_EQ(AppGeneral::encodingGTM(query), scrambled);
  EXPECT_EQ(AppGeneral::decodingGTM(scrambled), query);
}

TEST_F(Scrambler, RoundTripsEveryQuery) {
  const std::string cases[] = {
      "a",
      "nick_name=小明&signature=这个人很懒，什么也没说……",
      "a=1&b=2&c=3",
      "expr=1+1==2&plus=+++",
      "url=http://x.cn/a?b=c&d=e/f",
      "emoji=😀👍🏻&flag=🇨🇳",
      std::string("nul=\0byte", 9),
      std::string(3000, 'q') + "=末",
  };
  for (const auto& query : cases) {
    SCOPED_TRACE(query);
    const std::string scrambled = AppGeneral::encodingGTM(query);
    EXPECT_TRUE(scrambled.starts_with(settings().outerPrefix));
    const std::size_t middle = settings().innerPrefix.size() + 3 + (query.size() + 2) / 3 * 4;
    EXPECT_EQ(scrambled.size(), settings().outerPrefix.size() + 3 + (middle + 2) / 3 * 4);
    EXPECT_EQ(AppGeneral::decodingGTM(scrambled), query);
  }
}

TEST_F(Scrambler, CarriesIllFormedUtf8AsReplacementCharacters) {
  EXPECT_EQ(AppGeneral::decodingGTM(AppGeneral::encodingGTM("a\xff" "b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(AppGeneral::encodingGTM(""), "");
}

TEST_F(Scrambler, TextsUpToTheOuterMinimumPassUnchanged) {
  const std::string atMinimum(settings().outerMinimumLength, '#');
  const std::string cases[] = {
      "", R"({"result":1,"msg":"ok"})", R"({"result":0,"msg":"服务器繁忙，请稍后再试"})", atMinimum,
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(AppGeneral::decodingGTM(text), text);
  }
  EXPECT_EQ(AppGeneral::decodingGTM(atMinimum + "#"), std::nullopt) << "one more character must unscramble";
}

TEST_F(Scrambler, WhatIsNotBase64OfUtf8GivesNothing) {
  std::string damaged = AppGeneral::encodingGTM("appid=10001&version=2.0&time=1456797600");
  damaged[30] = '*';
  std::string shortened = AppGeneral::encodingGTM("appid=10001&version=2.0&time=1456797600");
  shortened.pop_back();
  std::string innerDamaged = layer(settings().innerPrefix, "appid=10001&version=2.0", settings().innerInsertions);
  innerDamaged[40] = '!';
  const std::string cases[] = {
      damaged,
      shortened,
      outerLayer(std::string(40, '\xff')),
      outerLayer(innerDamaged),
      outerLayer(layer(settings().innerPrefix, "\xc3\x28 not UTF-8", settings().innerInsertions)),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(AppGeneral::decodingGTM(text), std::nullopt);
  }
}

TEST_F(Scrambler, AMiddleTextUpToTheInnerMinimumIsTheAnswer) {
  const std::string middle(settings().innerMinimumLength, 'm');
  EXPECT_EQ(AppGeneral::decodingGTM(outerLayer(middle)), middle);
  EXPECT_EQ(AppGeneral::decodingGTM(outerLayer(middle + "m")), std::nullopt);
}

TEST_F(Scrambler, OnlyTheLeadingPrefixIsTakenOff) {
  // Constants whose inner prefix is the start of the Base64 of a text the user may type, so
  // that the prefix turns up again inside the data.
  const std::string typed = "velqo scrambler prefix!!";
  AppSettings custom = AppSettings::defaults();
  custom.scrambler.innerPrefix = encode(typed).substr(0, 31);
  ASSERT_TRUE(custom.scrambler.isUsable());
  AppSettings::setCurrent(custom);

  const std::string query = "q=1" + typed + "&more=" + typed;
  const std::string scrambled = AppGeneral::encodingGTM(query);
  const auto middle = foundation::base64::decode(
      [&] {
        std::string outer = scrambled.substr(settings().outerPrefix.size());
        for (std::size_t n = 0; n < 3; ++n) outer.erase(settings().outerInsertions[n] - n, 1);
        return outer;
      }());
  ASSERT_TRUE(middle);
  EXPECT_NE(middle->find(custom.scrambler.innerPrefix, 1), std::string::npos) << "the data holds a copy";
  EXPECT_EQ(AppGeneral::decodingGTM(scrambled), query);
}

}  // namespace
