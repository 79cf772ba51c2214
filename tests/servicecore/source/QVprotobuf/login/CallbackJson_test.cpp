#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

#include "servicecore/source/QVprotobuf/login/Base64.h"

#include <gtest/gtest.h>

#include "tests/servicecore/source/QVprotobuf/login/json_text.h"

namespace {

using namespace qvproto;

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(base64Encode(input), expected);
  }
}

TEST(CallbackJson, NumbersKeepEveryDigit) {
  JsonPtr root = makeJsonObject();
  addNumber(root.get(), "zero", 0);
  addNumber(root.get(), "max", UINT64_MAX);
  addNumber(root.get(), "odd", 9007199254740993u);
  EXPECT_EQ(compact(printJson(root.get())), R"({"zero":0,"max":18446744073709551615,"odd":9007199254740993})");
}

TEST(CallbackJson, TextsAreEscapedAndStopAtZero) {
  JsonPtr root = makeJsonObject();
  addText(root.get(), "t", std::string("a\"b\n\xe4\xbd\xa0\0tail", 10));
  addBase64(root.get(), "b", std::string_view("\0\1", 2));
  cJSON* inner = addObject(root.get(), "o");
  addNumber(inner, "n", 1);
  cJSON* list = addArray(root.get(), "l");
  addNumber(appendObject(list), "n", 2);
  EXPECT_EQ(compact(printJson(root.get())), "{\"t\":\"a\\\"b\\n\xe4\xbd\xa0\",\"b\":\"AAE=\",\"o\":{\"n\":1},\"l\":[{\"n\":2}]}");
}

}  // namespace

namespace {

TEST(CallbackJson, PrintedOneKeyALine) {
  qvproto::JsonPtr root = qvproto::makeJsonObject();
  qvproto::addNumber(root.get(), "version", 4294967296u);
  qvproto::addText(root.get(), "msgId", "a b");
  cJSON* list = qvproto::addArray(root.get(), "messages");
  qvproto::addNumber(qvproto::appendObject(list), "msgType", 1);
  EXPECT_EQ(qvproto::printJson(root.get()),
            "{\n\t\"version\":\t4294967296,\n\t\"msgId\":\t\"a b\",\n\t\"messages\":\t[{\n\t\t\t\"msgType\":\t1\n\t\t}]\n}");
}

}  // namespace
