// The one escaper every message uses, and the log lines built on it.
#include "platform/core/text_escape.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"

namespace sc {
namespace {

TEST(TextEscape, ControlBytesAndBrokenUtf8BecomeHex) {
  const struct {
    std::string in;
    std::size_t maxShown;
    std::string out;
  } cases[] = {
      {"plain text", kShowAll, "plain text"},
      {"a\nb\r\tc", kShowAll, "a\\x0ab\\x0d\\x09c"},
      {std::string("nul\0byte", 8), kShowAll, "nul\\x00byte"},
      {"del\x7f", kShowAll, "del\\x7f"},
      {"\x1b[31mred", kShowAll, "\\x1b[31mred"},  // a terminal escape never reaches the terminal
      {"Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9f\x90\x8d",
       kShowAll,
       "Gr\xc3\xbc\xc3\x9f"
       "e \xf0\x9f\x90\x8d"},  // UTF-8 kept
      {"\xff", kShowAll, "\\xff"},
      // One bad byte makes the whole text suspect: every high byte is shown as hex.
      {"\xc3\xbc\xff", kShowAll, "\\xc3\\xbc\\xff"},
      {"\xc0\xaf", kShowAll, "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", kShowAll, "\\xed\\xa0\\x80"},  // surrogate
      {"abcdef", 3, "abc..."},
      {"abc", 3, "abc"},
      {"a\xc3\xbc"
       "b",
       2, "a..."},  // never half a character
      {"\n\n\n\n", 2, "\\x0a\\x0a..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(EscapeText(c.in, c.maxShown), c.out);
    EXPECT_EQ(QuoteText(c.in, c.maxShown), "'" + c.out + "'");
  }
  EXPECT_EQ(QuotePath("/tmp/a\nb.json"), "'/tmp/a\\x0ab.json'");
  EXPECT_EQ(EscapePath("/tmp/a\nb.json"), "/tmp/a\\x0ab.json");
}

TEST(TextEscape, EveryLogLineStaysOneLine) {
  ::testing::internal::CaptureStderr();
  log::Error("cannot open /tmp/a\nerror: forged line");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "error: cannot open /tmp/a\\x0aerror: forged line\n");
}

TEST(TextEscape, LogLevelNames) {
  EXPECT_EQ(log::ParseLevel("info"), log::Level::Info);
  EXPECT_EQ(log::ParseLevel("warning"), log::Level::Warning);
  EXPECT_EQ(log::ParseLevel("error"), log::Level::Error);
  for (const char* bad : {"", "Info", "warn", "errors", "debug", "0"})
    EXPECT_EQ(log::ParseLevel(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace sc
