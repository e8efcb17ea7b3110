// Line ends between reported (CR LF) and displayed (LF) text, and positions across them.
#include <gtest/gtest.h>

#include "ui/LineEnds.h"

TEST(LineEnds, EveryKindOfLineEndBecomesOneBreakAndIsReportedAsCrLf) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\nb", "a\nb"},
      {"\r\r\n\n", "\n\n\n"}, {"no breaks", "no breaks"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::toDisplayLineBreaks(c.given), QString(c.shown)) << c.given;
    EXPECT_EQ(ui::toReportedLineEnds(c.shown), QString(c.shown).replace("\n", "\r\n"));
  }
}

TEST(LineEnds, ReportedPositionsCountALineBreakAsTwo) {
  const QString shown = "ab\ncd\n";
  EXPECT_EQ(ui::reportedLength(shown), 8);
  EXPECT_EQ(ui::toReportedPosition(shown, 3), 4);  // just after the first break
  EXPECT_EQ(ui::toReportedPosition(shown, 6), 8);
  EXPECT_EQ(ui::toDisplayedPosition(shown, 4), 3);
  EXPECT_EQ(ui::toDisplayedPosition(shown, 3), 3);  // between CR and LF: after the break
  EXPECT_EQ(ui::toDisplayedPosition(shown, 99), 6);
}

TEST(LineEnds, FittingCutsBeforeALineBreakThatDoesNotFitAndNeverInsideACharacter) {
  EXPECT_EQ(ui::fitReported("abc", 5), "abc");
  EXPECT_EQ(ui::fitReported("ab\ncd", 3), "ab");  // the break would need two
  EXPECT_EQ(ui::fitReported("ab\ncd", 4), "ab\n");
  EXPECT_EQ(ui::fitReported("abc", 0), "");
  const QString emoji = QString::fromUtf8("a\xf0\x9f\x98\x80");  // 'a' and one surrogate pair
  EXPECT_EQ(ui::fitReported(emoji, 1), "a");
  EXPECT_EQ(ui::fitReported(emoji, 2), emoji);  // a character outside the basic plane counts one
  EXPECT_EQ(ui::reportedCharacters(emoji + "\n"), 4);
}
