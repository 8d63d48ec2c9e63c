// Opening links: only web addresses leave the game for the browser.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl_window.h"

namespace sc {
namespace {

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/game", true},  {"http://example.com", true},   {"HTTPS://example.com", true},
      {"https://", false},                 {"file:///etc/passwd", false},  {"javascript:alert(1)", false},
      {"", false},                         {"ftp://example.com", false},   {"https://a.com/ b", false},
      {"https://a.com/\nrm", false},       {" https://a.com", false},      {"httpsx://a.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refusing"), std::string::npos);
}

}  // namespace
}  // namespace sc
