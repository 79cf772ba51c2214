#include "platform/foundation/plist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/json.h"

using foundation::Value;

namespace {

Value sample() {
  Value value = Value::object();
  value["zeta"] = "first key, kept first";
  value["text"] = "  <&> \"quoted\" 'single'\r\n\ttabbed 中文 ";
  value["blanks"] = "   ";
  value["form feeds"] = "\f\v";  // Blanks to the XML reader too.
  value["empty"] = "";
  value["integer"] = -9223372036854775807LL - 1;
  value["unsigned"] = 18446744073709551615ULL;
  value["real"] = 0.1 + 0.2;
  value["whole real"] = 3.0;
  value["yes"] = true;
  value["no"] = false;
  value["date"] = foundation::makeDate(foundation::Date{1456797600.25});
  value["old date"] = foundation::makeDate(foundation::Date{-86400.5});
  value["data"] = foundation::makeData(std::string("\0\x01\xfe\xff", 4));
  value["empty data"] = foundation::makeData("");
  value["array"] = Value::array({1, "two", Value::array(), Value::object()});
  value["nested"] = Value{{"b", 1}, {"a", Value{{"y", 2}, {"x", 3}}}};
  return value;
}

TEST(Plist, RoundTripsEveryKindKeepingOrder) {
  const Value original = sample();
  const auto read = foundation::plist::read(foundation::plist::write(original));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, original);
  // Equality of ordered dictionaries is order-sensitive; check the order itself too.
  EXPECT_EQ(foundation::json::compact(read->at("nested")), R"({"b":1,"a":{"y":2,"x":3}})");
  EXPECT_TRUE(read->at("whole real").is_number_float());
  EXPECT_TRUE(read->at("integer").is_number_integer());
}

TEST(Plist, WritesTheUsualXmlForm) {
  const Value value{{"CFBundleName", "Velqo"}, {"count", 2}, {"on", true}, {"when", foundation::makeDate(foundation::Date{0})}};
  EXPECT_EQ(foundation::plist::write(value),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\">\n"
            "    <dict>\n"
            "        <key>CFBundleName</key>\n"
            "        <string>Velqo</string>\n"
            "        <key>count</key>\n"
            "        <integer>2</integer>\n"
            "        <key>on</key>\n"
            "        <true/>\n"
            "        <key>when</key>\n"
            "        <date>1970-01-01T00:00:00Z</date>\n"
            "    </dict>\n"
            "</plist>\n");
}

TEST(Plist, ReadsDocumentsWrittenElsewhere) {
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict>
		<key>controllerName</key>
		<string>HomeVC</string>
		<key>imageName</key>
		<string>tab_home</string>
		<!-- a comment -->
		<key>blob</key>
		<data>
		AAEC
		/w==
		</data>
		<key>weight</key>
		<real>+1.5</real>
		<key>emptyString</key>
		<string/>
	</dict>
</array>
</plist>)";
  const auto read = foundation::plist::read(xml);
  ASSERT_TRUE(read);
  const Value expected = Value::array({Value{{"controllerName", "HomeVC"},
                                             {"imageName", "tab_home"},
                                             {"blob", foundation::makeData(std::string("\0\x01\x02\xff", 4))},
                                             {"weight", 1.5},
                                             {"emptyString", ""}}});
  EXPECT_EQ(*read, expected);
}

TEST(Plist, NullsAreLeftOutAndAnEmptyDocumentIsNull) {
  const Value value{{"a", nullptr}, {"b", Value::array({nullptr, 1})}};
  EXPECT_EQ(foundation::plist::read(foundation::plist::write(value)), (Value{{"b", Value::array({1})}}));
  EXPECT_EQ(foundation::plist::read(foundation::plist::write(Value())), Value());
}

TEST(Plist, ADateWithNoPlistFormIsLeftOutAndTheRestStillReadsBack) {
  const auto date = [](double seconds) { return foundation::makeDate(foundation::Date{seconds}); };
  const Value value{{"kept", 1},
                    {"nan", date(std::nan(""))},
                    {"infinite", date(-std::numeric_limits<double>::infinity())},
                    {"year 10000", date(253402300800.0)},
                    {"list", Value::array({date(1e300), date(253402300799.0)})}};
  EXPECT_EQ(foundation::plist::read(foundation::plist::write(value)),
            (Value{{"kept", 1}, {"list", Value::array({date(253402300799.0)})}}));
}

// strftime writes year 999 as "999", and a document holding such a date read back as nothing.
TEST(Plist, DatesBeforeTheYear1000KeepFourDigitsAndTheDocumentReadsBack) {
  const auto date = [](double seconds) { return foundation::makeDate(foundation::Date{seconds}); };
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {-62167219200.0, "<date>0000-01-01T00:00:00Z</date>"},
      {-62135596800.0, "<date>0001-01-01T00:00:00Z</date>"},
      {-30641714750.5, "<date>0999-01-01T12:34:09.5Z</date>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value{{"when", date(c.seconds)}, {"after", "still here"}};
    const std::string xml = foundation::plist::write(value);
    EXPECT_NE(xml.find(c.text), std::string::npos) << xml;
    EXPECT_EQ(foundation::plist::read(xml), value);
  }
}

Value nestedArrays(int depth) {
  Value value = Value::array();
  for (int level = 1; level < depth; ++level) value = Value::array({std::move(value)});
  return value;
}

TEST(Plist, ContainersDeeperThanTheReaderTakesAreLeftOut) {
  EXPECT_EQ(foundation::plist::read(foundation::plist::write(nestedArrays(97))), nestedArrays(97));
  // 98 levels: the innermost array goes, everything around it stays.
  const Value tooDeep = Value::array({Value::array({nestedArrays(96)}), 1});
  EXPECT_EQ(foundation::plist::read(foundation::plist::write(tooDeep)),
            Value::array({Value::array({nestedArrays(95)}), 1}));
}

TEST(Plist, RejectsDatesThatWouldNotWriteBackTheSame) {
  const char* dates[] = {
      "-001-01-01T00:00:00Z",  // A sign in the year.
      "+999-01-01T00:00:00Z",
      "999-01-01T00:00:00Z",
      "2016-13-01T00:00:00Z",
      "2016-03-00T00:00:00Z",
      "2016-03-01T24:00:00Z",
      "2016-03-01T02:75:00Z",
      "2016- 3-01T02:00:00Z",
      "2016-03-01T02:00:00.5e300Z",
      "2016-03-01T02:00:00.-5Z",
  };
  for (const char* text : dates) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(foundation::plist::read(std::string("<plist><date>") + text + "</date></plist>"));
  }
}

TEST(Plist, RejectsMalformedDocuments) {
  const char* documents[] = {
      "",
      "<plist><dict><key>a</key></dict></plist>",                       // Key without value.
      "<plist><dict><string>a</string></dict></plist>",                 // Value without key.
      "<plist><dict><key>a</key><key>b</key></dict></plist>",
      "<plist><integer>12x</integer></plist>",
      "<plist><integer>99999999999999999999</integer></plist>",
      "<plist><real>abc</real></plist>",
      "<plist><date>2016-03-01 02:00:00</date></plist>",
      "<plist><data>!!!=</data></plist>",
      "<plist><unknown/></plist>",
      "<plist><true/><false/></plist>",                                 // Two roots.
      "<dict><key>a</key><true/></dict>",                               // Not a plist.
      "<plist><string>unclosed</plist>",
  };
  for (const char* xml : documents) {
    SCOPED_TRACE(xml);
    EXPECT_FALSE(foundation::plist::read(xml));
  }
}

}  // namespace
