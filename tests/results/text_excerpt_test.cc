/*
 * Compares exact strings to pin how raw bytes become a printable excerpt and how a leading UTF-8
 * mark is dropped.
 */
#include "results/text_excerpt.h"

#include <gtest/gtest.h>

TEST(PrintableExcerpt, EscapesControlAndNonAsciiBytesAndCutsLongText) {
  struct Case {
    std::string text;
    // Limits the text kept, not the result: 200 x's at 5 give eight characters, dots included.
    size_t maxBytes;
    std::string expected;
  };
  const Case cases[] = {
      {"HARRIS,a,b", 80, "HARRIS,a,b"},
      {"a\tb\r", 80, "a\\tb\\r"},
      {std::string("\0\x7f\xff", 3), 80, "\\x00\\x7f\\xff"},
      {std::string(200, 'x'), 5, "xxxxx..."},
      {"", 80, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printableExcerpt(c.text, c.maxBytes), c.expected) << c.text;
}

TEST(WithoutByteOrderMark, DropsOnlyALeadingMark) {
  // The H ends the \xBF escape; a hex digit there, such as A, would be read into it.
  EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBFHARRIS"), "HARRIS");
  EXPECT_EQ(withoutByteOrderMark("HARRIS\xEF\xBB\xBF"), "HARRIS\xEF\xBB\xBF");
  EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}
