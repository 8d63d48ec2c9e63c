// Opening links: only https web addresses leave the game, through the one link opener.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/io/prefs_store.h"
#include "platform/services/link_opener.h"

namespace sc {
namespace {

TEST(OpenUrl, OnlyHttpsAddressesAreOpened) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/game", true},
      {"http://example.com", false},
      {"HTTPS://example.com", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"ftp://example.com", false},
      {"https://a.com/ b", false},
      {"https://a.com/\nrm", false},
      {" https://a.com", false},
      {"httpsx://a.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableHttpsUrl(c.url), c.ok) << c.url;
}

// The world's OpenUrl goes through the external services' opener, which refuses the rest.
TEST(OpenUrl, TheWorldHandsLinksToTheLinkOpener) {
  auto opener = std::make_unique<LoggingLinkOpener>();
  LoggingLinkOpener& links = *opener;
  WorldServices services;
  services.prefs = std::make_unique<MemoryPrefsStore>();
  services.external.Set(std::move(opener));
  World world(std::move(services));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(world.OpenUrl("file:///etc/passwd"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("refusing"), std::string::npos);
  EXPECT_TRUE(world.OpenUrl("https://example.com/game"));
  EXPECT_EQ(links.opened(), std::vector<std::string>{"https://example.com/game"});
}

}  // namespace
}  // namespace sc
