// Text-to-value and value-to-text rules: the integer rule, Val, Str, dates, times and the
// encoding of every storable type.
#include <gtest/gtest.h>

#include <cmath>

#include "db/pagestore/Format.h"
#include "db/sql/Conversions.h"
#include "db/sql/Like.h"

namespace db::sql {
namespace {

namespace type = format::type;

// Characters that are not digits are skipped rather than ending the number, so "1.5" reads as 15
// and "12ab3" as 123. A minus counts only as the very first character: " -1" gives 1 and "4-2"
// gives 42. Values too large are held at plus or minus kIntegerReadLimit.
TEST(SqlConversions, IntegerRuleTakesEveryDigitAndNeverWraps) {
  const std::pair<const char*, int64_t> cases[] = {
      {"1.5", 15}, {"12ab3", 123}, {"", 0}, {"-42", -42}, {"4-2", 42}, {" -1", 1}, {"4294967297", 4294967297},
      {"99999999999999999999999999999", kIntegerReadLimit}, {"-99999999999999999999", -kIntegerReadLimit},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(readInteger(text), value) << text;
}

// Unlike the integer rule, reading stops at the first character that cannot continue the number:
// "12.5.6" gives 12.5, and "1e" drops its exponent without digits. Leading blanks are skipped; &h,
// &o and &b select base 16, 8 and 2.
TEST(SqlConversions, ValReadsTheLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"2.5", 2.5},   {"  -3e2x", -300}, {"1e", 1},     {"+.5", 0.5},   {"abc", 0},    {"", 0},
      {"&hFF", 255},  {"&o17", 15},      {"&b101", 5},  {"12.5.6", 12.5}, {"-", 0},    {"7e-1", 0.7},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(val(text), value) << text;
  EXPECT_TRUE(std::isinf(val("1e999")));
  EXPECT_EQ(val("1e-999"), 0.0);
}

TEST(SqlConversions, StrIsShortestAndReadsBack) {
  EXPECT_EQ(str(2.5), "2.5");
  EXPECT_EQ(str(3.0), "3");
  EXPECT_EQ(str(-0.1), "-0.1");
  // The float must be shortened at its own precision: widened to double first, it would print as
  // 0.10000000149011612.
  EXPECT_EQ(str(0.1f), "0.1");
  // Compared exactly, not within a tolerance, so str must write enough digits to restore the same
  // double.
  for (double value : {1.0 / 3, 1e21, 123456789.125, -2.5e-300}) EXPECT_EQ(val(str(value)), value);
}

// A date takes exactly three parts; a time takes two or three, and missing seconds become 0.
TEST(SqlConversions, DatesAndTimesNeedTheirParts) {
  auto date = readDate("2024-1-05");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->parts[0], 2024);
  EXPECT_EQ(date->parts[2], 5);
  EXPECT_FALSE(readDate("2024-01"));
  EXPECT_FALSE(readDate("2024-01-02-03"));
  auto time = readTime("12:30");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->parts[2], 0);
  EXPECT_TRUE(readTime("1:2:3"));
  EXPECT_FALSE(readTime("12"));
  EXPECT_FALSE(readTime("1:2:3:4"));
}

TEST(SqlConversions, EncodedValuesReadBackAsText) {
  struct Case {
    uint8_t type;
    const char* text;
    // What valueText returns, which may differ from the input: dates and times encode successfully
    // yet read back as empty text, and "yes" is stored as false.
    const char* readBack;
  };
  const Case cases[] = {
      {type::kSmallint, "-12", "-12"},  {type::kSmallint, "-32768", "-32768"}, {type::kInteger, "1.5", "15"},
      {type::kInteger, "-2147483648", "-2147483648"}, {type::kInteger, "2147483647", "2147483647"},
      {type::kVarchar, "Ab c", "Ab c"}, {type::kFloat, "2.5", "2.5"},       {type::kDouble, "x", "0"},
      {type::kDouble, "1e3", "1000"},   {type::kBoolean, "TRUE", "true"},    {type::kBoolean, "yes", "false"},
      {type::kDate, "2024-1-2", ""},    {type::kTime, "1:2", ""},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ASSERT_EQ(encodeValue(c.type, c.text, bytes), Conversion::Ok) << c.text;
    EXPECT_EQ(valueText({c.type, bytes}), c.readBack) << c.text;
  }
  std::string bytes;
  // Out of range is refused, never wrapped: 70000 used to become 4464 in a smallint.
  for (const char* text : {"32768", "-32769", "70000"}) EXPECT_EQ(encodeValue(type::kSmallint, text, bytes), Conversion::OutOfRange) << text;
  // 4294967301 is 2^32 + 5 and would pass as 5 if cut to 32 bits; the last text exceeds even 64
  // bits.
  for (const char* text : {"2147483648", "-2147483649", "4294967301", "99999999999999999999999999999"})
    EXPECT_EQ(encodeValue(type::kInteger, text, bytes), Conversion::OutOfRange) << text;
  EXPECT_EQ(encodeValue(type::kDate, "2024-70000-1", bytes), Conversion::InvalidDate);  // no part wraps either
  EXPECT_EQ(encodeValue(type::kTime, "-1:30", bytes), Conversion::InvalidTime);
  EXPECT_EQ(encodeValue(type::kDate, "2024/1/2", bytes), Conversion::InvalidDate);
  EXPECT_EQ(encodeValue(type::kTime, "noon", bytes), Conversion::InvalidTime);
  // Long text gets a result of its own, so a caller can tell it from a type that cannot be
  // encoded.
  EXPECT_EQ(encodeValue(type::kLongVarchar, "x", bytes), Conversion::LongValue);
  EXPECT_EQ(encodeValue(type::kTimestamp, "x", bytes), Conversion::UnsupportedType);
  EXPECT_EQ(valueText({type::kInteger, "\x01"}), "");  // too short: read as nothing
  EXPECT_EQ(valueText({type::kNone, ""}), "");
}

TEST(SqlLike, PatternsCoverTheWholeText) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"abc", "abc", true},      {"abc", "ab", false},       {"abc", "a%", true},     {"abc", "%c", true},
      {"abc", "%b%", true},      {"abc", "a_c", true},       {"ac", "a_c", false},    {"", "%", true},
      {"", "_", false},          {"ABCdef", "abc%", false},  {"aXbXc", "a%b%c", true}, {"aaab", "%a%ab", true},
      {"mississippi", "%s%ip%", true}, {"abc", "%%%", true}, {"a%c", "a%c", true},    {"abd", "a%c", false},
  };
  // "%" takes any run, even an empty one, "_" exactly one character, and case matters. In
  // "mississippi" against "%s%ip%", the first "s" matches at index 2, the middle "%" must grow to
  // "siss" before "ip" fits, and the last takes "pi".
  for (const Case& c : cases) EXPECT_EQ(likeMatches(c.text, c.pattern), c.matches) << c.text << " " << c.pattern;
}

}  // namespace
}  // namespace db::sql
