#include "platform/foundation/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"

using foundation::Value;

namespace {

struct Coercion {
  const char* name;
  Value value;
  double asDouble;
  std::int32_t asInt;
  std::int64_t asLongLong;
  std::uint64_t asUnsigned;
  bool asBool;
  const char* asText;
};

TEST(Value, CoercesLikeThePlatformsNumbersAndTexts) {
  constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
  constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
  constexpr auto kInt32Max = std::numeric_limits<std::int32_t>::max();
  constexpr auto kInt32Min = std::numeric_limits<std::int32_t>::min();
  constexpr auto kUint64Max = std::numeric_limits<std::uint64_t>::max();
  const Coercion cases[] = {
      {"null", Value(), 0, 0, 0, 0, false, ""},
      {"integer", Value(42), 42, 42, 42, 42, true, "42"},
      {"negative integer", Value(-7), -7, -7, -7, static_cast<std::uint64_t>(-7), true, "-7"},
      {"zero", Value(0), 0, 0, 0, 0, false, "0"},
      {"wide unsigned", Value(std::uint64_t{18446744073709551615u}), 18446744073709551615.0, -1, -1, kUint64Max, true,
       "18446744073709551615"},
      {"integer wider than int", Value(std::int64_t{5000000000}), 5e9, 705032704, 5000000000, 5000000000, true,
       "5000000000"},
      {"fraction", Value(3.7), 3.7, 3, 3, 3, true, "3.7"},
      {"negative fraction", Value(-2.9), -2.9, -2, -2, 0, true, "-2.9"},
      {"whole double", Value(3.0), 3, 3, 3, 3, true, "3"},
      {"tiny double", Value(0.1), 0.1, 0, 0, 0, true, "0.1"},
      {"huge double", Value(1e30), 1e30, kInt32Max, kInt64Max, kUint64Max, true, "1e+30"},
      {"huge negative double", Value(-1e30), -1e30, kInt32Min, kInt64Min, 0, true, "-1e+30"},
      {"true", Value(true), 1, 1, 1, 1, true, "1"},
      {"false", Value(false), 0, 0, 0, 0, false, "0"},
      {"numeric text", Value("12.5kg"), 12.5, 12, 12, 12, true, "12.5kg"},
      {"blanks before", Value(" \t\n-3.25"), -3.25, -3, -3, 0, false, " \t\n-3.25"},
      {"plus sign", Value("+8"), 8, 8, 8, 8, false, "+8"},
      {"exponent", Value("1.5e3"), 1500, 1, 1, 1, true, "1.5e3"},
      {"dangling exponent", Value("2e"), 2, 2, 2, 2, true, "2e"},
      {"leading point", Value(".5"), 0.5, 0, 0, 0, false, ".5"},
      {"not a number", Value("abc"), 0, 0, 0, 0, false, "abc"},
      {"empty text", Value(""), 0, 0, 0, 0, false, ""},
      {"text beyond int", Value("99999999999"), 99999999999, kInt32Max, 99999999999, 99999999999, true, "99999999999"},
      {"text below int64", Value("-99999999999999999999"), -1e20, kInt32Min, kInt64Min, 0, false,
       "-99999999999999999999"},
      {"text beyond uint64", Value("99999999999999999999"), 1e20, kInt32Max, kInt64Max, kUint64Max, true,
       "99999999999999999999"},
      {"overflowing text", Value("1e999"), HUGE_VAL, 1, 1, 1, true, "1e999"},
      {"underflowing text", Value("1e-999"), 0, 1, 1, 1, true, "1e-999"},
      {"YES", Value("YES"), 0, 0, 0, 0, true, "YES"},
      {"yes after blanks", Value("  yes"), 0, 0, 0, 0, true, "  yes"},
      {"true text", Value("true"), 0, 0, 0, 0, true, "true"},
      {"T", Value("T"), 0, 0, 0, 0, true, "T"},
      {"NO", Value("NO"), 0, 0, 0, 0, false, "NO"},
      {"false text", Value("false"), 0, 0, 0, 0, false, "false"},
      {"leading zero", Value("01"), 1, 1, 1, 1, false, "01"},
      {"nine", Value("9"), 9, 9, 9, 9, true, "9"},
      {"array", Value::array({1, 2}), 0, 0, 0, 0, false, ""},
      {"dictionary", Value{{"a", 1}}, 0, 0, 0, 0, false, ""},
      {"data", foundation::makeData("12"), 0, 0, 0, 0, false, ""},
      {"date", foundation::makeDate(foundation::Date{5}), 0, 0, 0, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(foundation::doubleValue(c.value), c.asDouble);
    EXPECT_EQ(foundation::intValue(c.value), c.asInt);
    EXPECT_EQ(foundation::longLongValue(c.value), c.asLongLong);
    EXPECT_EQ(foundation::unsignedValue(c.value), c.asUnsigned);
    EXPECT_EQ(foundation::boolValue(c.value), c.asBool);
    EXPECT_EQ(foundation::textOf(c.value), c.asText);
  }
}

TEST(Value, NotANumberReadsAsZeroForIntegers) {
  const Value nan(std::nan(""));
  EXPECT_EQ(foundation::intValue(nan), 0);
  EXPECT_EQ(foundation::longLongValue(nan), 0);
  EXPECT_EQ(foundation::unsignedValue(nan), 0u);
}

TEST(Value, ShortestTextRoundTripsEveryDouble) {
  for (const double number : {0.1 + 0.2, 1.0 / 3, 1456797600.25, -0.0, 5e-324, 1.7976931348623157e308}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(std::strtod(foundation::textOf(Value(number)).c_str(), nullptr), number);
  }
  EXPECT_EQ(foundation::textOf(Value(1456797600.0)), "1456797600");
}

TEST(Value, GetNeverThrows) {
  const Value reply = *foundation::json::parse(R"({"user_id": 7, "nested": {"a": null}})");
  EXPECT_EQ(foundation::get(reply, "user_id"), Value(7));
  EXPECT_TRUE(foundation::get(reply, "missing").is_null());
  EXPECT_TRUE(foundation::get(foundation::get(reply, "nested"), "a").is_null());
  EXPECT_TRUE(foundation::get(foundation::get(reply, "user_id"), "a").is_null());
  EXPECT_TRUE(foundation::get(Value::array({1}), "0").is_null());
  EXPECT_TRUE(foundation::get(Value(), "x").is_null());
}

TEST(Value, DataAndDatesAreDistinctBinaryValues) {
  const Value data = foundation::makeData(std::string("\0\x01\xff", 3));
  const Value date = foundation::makeDate(foundation::Date{1456797600.5});
  EXPECT_TRUE(foundation::isData(data));
  EXPECT_FALSE(foundation::isDate(data));
  EXPECT_TRUE(foundation::isDate(date));
  EXPECT_FALSE(foundation::isData(date));
  EXPECT_EQ(foundation::dataValue(data), std::string("\0\x01\xff", 3));
  EXPECT_EQ(foundation::dataValue(date), "");
  EXPECT_EQ(foundation::dateValue(date)->secondsSince1970, 1456797600.5);
  EXPECT_FALSE(foundation::dateValue(data));
  EXPECT_FALSE(foundation::dateValue(Value(1456797600.5)));
  EXPECT_NE(data, foundation::makeData(std::string("\0\x01\xfe", 3)));
}

TEST(Json, ParsesOneValueKeepingOrderAndExactIntegers) {
  const auto value = foundation::json::parse(R"({"z": 1, "a": 18446744073709551615, "m": -9223372036854775808})");
  ASSERT_TRUE(value);
  std::string keys;
  for (const auto& [key, item] : value->items()) keys += key;
  EXPECT_EQ(keys, "zam");
  EXPECT_EQ(foundation::unsignedValue(foundation::get(*value, "a")), 18446744073709551615u);
  EXPECT_EQ(foundation::longLongValue(foundation::get(*value, "m")), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(foundation::json::compact(*value), R"({"z":1,"a":18446744073709551615,"m":-9223372036854775808})");
}

TEST(Json, RejectsWhatIsNotOneJsonValue) {
  for (const char* text : {"", "{", "{\"a\":1} x", "{'a':1}", "[1,]", "nul", "\"\\ud800\""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(foundation::json::parse(text));
  }
  EXPECT_EQ(foundation::json::parse("null"), Value());
  EXPECT_EQ(foundation::json::parse(" 12 "), Value(12));
}

std::string nestedText(int depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(Json, RefusesTextsNestedTooDeepWithAReason) {
  // A few kilobytes that used to overflow the stack while the reader grew the outer object.
  std::string error;
  EXPECT_FALSE(foundation::json::parse("{\"a\":" + nestedText(10000) + ",\"b\":1}", &error));
  EXPECT_EQ(error, "nested deeper than 97 levels");
  EXPECT_FALSE(foundation::json::parse(nestedText(foundation::json::kMaxDepth + 1), &error));
  EXPECT_FALSE(foundation::json::parse("{\"a\":" + nestedText(foundation::json::kMaxDepth) + "}"));
  EXPECT_FALSE(foundation::json::parse("[1,]", &error));
  EXPECT_EQ(error, "not a JSON text");
}

TEST(Json, ADeepestValueCopiesPrintsAndComparesAndBracketsInTextsDoNotCount) {
  const std::string bracketsInText = "\"\\\"" + std::string(2000, '[') + std::string(2000, '{') + "\"";
  const std::string text = nestedText(foundation::json::kMaxDepth, bracketsInText);
  const auto value = foundation::json::parse(text);
  ASSERT_TRUE(value);
  const Value copy = *value;
  EXPECT_EQ(copy, *value);
  EXPECT_EQ(foundation::json::parse(foundation::json::compact(copy)), value);
  EXPECT_FALSE(foundation::json::pretty(copy).empty());
}

TEST(Json, WritesInvalidTextWithoutFailing) {
  EXPECT_EQ(foundation::json::compact(Value("a\xff")), "\"a\xef\xbf\xbd\"");
  EXPECT_EQ(foundation::json::pretty(Value{{"a", Value::array({1})}}), "{\n  \"a\": [\n    1\n  ]\n}");
}

}  // namespace
