#include "platform/foundation/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.h"

using foundation::format;
using foundation::Value;

namespace {

class Named : public foundation::Object {
  FOUNDATION_CLASS(Named)

 public:
  std::string description() const override { return "named"; }
};

TEST(Format, PrintsLikePrintf) {
  EXPECT_EQ(format("%d-%05.1f-%x-%s-%c-%%", 42, 3.14159, 255u, "ok", 'A'), "42-003.1-ff-ok-A-%");
  EXPECT_EQ(format("%02d%02d %02d:%02d:%02d %03d <%s:%-4i> ", 3, 1, 10, 0, 5, 7, "file.c", 12),
            "0301 10:00:05 007 <file.c:12  > ");
  EXPECT_EQ(format("%ld人", 12L), "12人");
  EXPECT_EQ(format("%lld|%llu|%zu", -9223372036854775807LL - 1, 18446744073709551615ULL, std::size_t{3}),
            "-9223372036854775808|18446744073709551615|3");
  EXPECT_EQ(format("%*d|%-*d|%.*f", 4, 7, 3, 1, 2, 2.0), "   7|1  |2.00");
  EXPECT_EQ(format("no arguments"), "no arguments");
}

TEST(Format, ConvertsArgumentsToWhatTheSpecifierAsks) {
  EXPECT_EQ(format("%d", 5000000000LL), "705032704");  // An int specifier reads 32 bits.
  EXPECT_EQ(format("%hhd|%hd", 300, 70000), "44|4464");
  EXPECT_EQ(format("%d", 2.9), "2");
  EXPECT_EQ(format("%.1f", 3), "3.0");
  EXPECT_EQ(format("%d|%@", Value("12"), Value(12)), "12|12");
  EXPECT_EQ(format("%d %d", 1), "1 0");  // A missing argument reads as zero...
  EXPECT_EQ(format("%@", std::string()), "");
  EXPECT_EQ(format("%@ %s"), "(null) (null)");  // ...or as absent.
  int written = 0;
  EXPECT_EQ(format("a%nb", &written), "ab");
  EXPECT_EQ(written, 0);
  EXPECT_EQ(format("50%"), "50%");
  EXPECT_EQ(format("%y%d", 1), "%y1");
}

TEST(Format, WidthsTakenFromArgumentsAreBounded) {
  EXPECT_EQ(format("[%*d]", -3, 7), "[7  ]");
  const std::string widest = format("%*d|", std::numeric_limits<int>::min(), 1);
  EXPECT_EQ(widest.size(), 100001u);
  EXPECT_EQ(widest.front(), '1');
  EXPECT_EQ(format("%*d", 5000000000LL, 1).size(), 100000u);
  EXPECT_EQ(format("%.*f", std::numeric_limits<long long>::min(), 0.5), "0.500000") << "a negative precision is none";
}

TEST(Format, ObjectSpecifierDescribesEverything) {
  const auto named = foundation::make<Named>();
  const std::shared_ptr<Named> none;
  const Named* nothing = nullptr;
  struct Case {
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {format("%@", "text"), "text"},
      {format("%@", std::string("中文")), "中文"},
      {format("%@", Value("value")), "value"},
      {format("%@", Value(2.5)), "2.5"},
      {format("%@", Value(3.0)), "3"},
      {format("%@", Value(true)), "1"},
      {format("%@", Value()), "(null)"},
      {format("%@", 7), "7"},
      {format("%@", 0.1), "0.1"},
      {format("%@", named), "named"},
      {format("%@", *named), "named"},
      {format("%@", none), "(null)"},
      {format("%@", nothing), "(null)"},
      {format("%@", static_cast<const char*>(nullptr)), "(null)"},
      {format("%@", std::optional<std::string>()), "(null)"},
      {format("%@", std::optional<std::string>("x")), "x"},
      {format("%@", nullptr), "(null)"},
      {format("%@", foundation::makeData(std::string("\x0a\x1b\x2c\x3d\x4e\x5f", 6))), "<0a1b2c3d 4e5f>"},
      {format("%@", foundation::makeData("")), "<>"},
      {format("%@", foundation::makeDate(foundation::Date{1456797600})), "2016-03-01 02:00:00 +0000"},
      {format("%@", foundation::Date{0}), "1970-01-01 00:00:00 +0000"},
      {format("%@", foundation::Date{std::nan("")}), "(null)"},
      {format("%@", foundation::makeDate(foundation::Date{1e300})), "(null)"},
      {format("%@", Value{{"a", 1}, {"b", "x"}}), R"({"a":1,"b":"x"})"},
      {format("file://localhost%@", "/tmp/a.mp4"), "file://localhost/tmp/a.mp4"},
      {format("%@ %@ %@", "138", "0013", "8000"), "138 0013 8000"},
      {format("[%5@|%-5@|%.2@]", "ab", "中文", "中文字"), "[   ab|中文   |中文]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, LogWritesOneFormattedLine) {
  std::vector<std::string> lines;
  foundation::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  foundation::log("deviceuuid=%@", "abc");
  foundation::log("getRecordingStatus=%d", 0);
  foundation::setLogSink({});
  EXPECT_EQ(lines, (std::vector<std::string>{"deviceuuid=abc", "getRecordingStatus=0"}));
}

}  // namespace
