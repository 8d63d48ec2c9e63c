#include "platform/backend/sdl/texture_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace sc {
namespace {

constexpr int kCell = TextureCoverage::kCell;

// A clear RGBA picture with the given texels' alpha set.
std::vector<std::uint8_t> Picture(int w, int h, const std::vector<std::pair<int, int>>& shown) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
  for (auto [x, y] : shown) rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 1;
  return rgba;
}

// Whether texel (x, y) of a w x h picture lies inside a part.
bool Covered(const TextureCoverage& c, int w, int h, int x, int y) {
  const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
  for (const auto& p : c.parts())
    if (u >= p.u0 && u <= p.u1 && v >= p.v0 && v <= p.v1) return true;
  return false;
}

// Every texel a filtered sample could blend in (a shown texel and those beside it) lies in
// a part, whichever cell it falls in; far texels do not.
TEST(TextureCoverage, PartsHoldEveryShownTexelAndItsNeighbours) {
  const int w = 8 * kCell, h = 8 * kCell;
  struct Case {
    const char* what;
    std::pair<int, int> texel;
  };
  const Case cases[] = {
      {"inside a cell", {3 * kCell + 3, 2 * kCell + 4}},
      {"on a cell's right edge", {3 * kCell + kCell - 1, 2 * kCell + 4}},
      {"on a cell's left edge", {3 * kCell, 2 * kCell + 4}},
      {"on a cell's bottom edge", {3 * kCell + 3, 2 * kCell + kCell - 1}},
      {"in a corner of the picture", {0, 0}},
      {"in the far corner", {w - 1, h - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rgba = Picture(w, h, {c.texel});
    const TextureCoverage cover = TextureCoverage::Of(rgba.data(), w, h, w * 4);
    ASSERT_TRUE(cover.cuts());
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = c.texel.first + dx, y = c.texel.second + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        EXPECT_TRUE(Covered(cover, w, h, x, y)) << x << "," << y;
      }
    const int farX = (c.texel.first + w / 2) % w, farY = (c.texel.second + h / 2) % h;
    EXPECT_FALSE(Covered(cover, w, h, farX, farY));
  }
}

// Cells that show side by side and rows that repeat them make one rectangle; a picture
// showing almost everywhere, or that cannot be read, is drawn whole.
TEST(TextureCoverage, MergesRunsAndLeavesFullOrBadPicturesWhole) {
  const int w = 8 * kCell, h = 8 * kCell;
  std::vector<std::pair<int, int>> block;
  for (int y = 2 * kCell + 1; y < 5 * kCell - 1; ++y)
    for (int x = 1 * kCell + 1; x < 4 * kCell - 1; ++x) block.emplace_back(x, y);
  auto rgba = Picture(w, h, block);
  const TextureCoverage one = TextureCoverage::Of(rgba.data(), w, h, w * 4);
  ASSERT_EQ(one.parts().size(), 1u);
  const auto& p = one.parts()[0];
  EXPECT_FLOAT_EQ(p.u0, 1.0f / 8);
  EXPECT_FLOAT_EQ(p.u1, 4.0f / 8);
  EXPECT_FLOAT_EQ(p.v0, 2.0f / 8);
  EXPECT_FLOAT_EQ(p.v1, 5.0f / 8);

  std::vector<std::pair<int, int>> most;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w - kCell - 2; ++x) most.emplace_back(x, y);
  rgba = Picture(w, h, most);
  EXPECT_FALSE(TextureCoverage::Of(rgba.data(), w, h, w * 4).cuts());
  EXPECT_FALSE(TextureCoverage::Of(nullptr, w, h, w * 4).cuts());
  EXPECT_FALSE(TextureCoverage::Of(rgba.data(), w, h, w * 4 - 1).cuts());
  EXPECT_FALSE(TextureCoverage::Of(rgba.data(), 0, h, w * 4).cuts());
}

// A picture whose size is not a whole number of cells keeps its parts inside 0..1.
TEST(TextureCoverage, PartsStayInsideAnOddSizedPicture) {
  const int w = 3 * kCell + 3, h = 2 * kCell + 5;
  const auto rgba = Picture(w, h, {{w - 1, h - 1}});
  const TextureCoverage cover = TextureCoverage::Of(rgba.data(), w, h, w * 4);
  ASSERT_TRUE(cover.cuts());
  for (const auto& p : cover.parts()) {
    EXPECT_LE(p.u1, 1.0f);
    EXPECT_LE(p.v1, 1.0f);
  }
  EXPECT_TRUE(Covered(cover, w, h, w - 1, h - 1));
}

// A quad on screen is drawn as its parts that show, each where the whole quad would have
// shown those texels; a piece showing only some of the texture keeps only the parts
// inside it; a small quad is left whole.
TEST(TextureCoverage, ShowingPartsLieOnTheQuadsOwnMapping) {
  const int w = 8 * kCell, h = 8 * kCell;
  // Texel (20, 40): cell column 2, and rows 4 and 5 (the texel above it is in row 4).
  const auto rgba = Picture(w, h, {{20, 40}});
  const TextureCoverage cover = TextureCoverage::Of(rgba.data(), w, h, w * 4);
  ASSERT_EQ(cover.parts().size(), 1u);

  using Four = std::array<SDL_FPoint, 4>;  // top-left, top-right, bottom-right, bottom-left
  const Four square{{{100, 200}, {612, 200}, {612, 712}, {100, 712}}};
  const Four whole{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  const Four partUv{{{0.25f, 0.5f}, {0.375f, 0.5f}, {0.375f, 0.75f}, {0.25f, 0.75f}}};
  struct Case {
    const char* what;
    Four corners, uv;
    bool cut;
    std::vector<Four> want;  // the emitted quads' corners; each shows the part's texels
  };
  const Case cases[] = {
      {"an upright quad 512 pixels square", square, whole, true, {{{{228, 456}, {292, 456}, {292, 584}, {228, 584}}}}},
      {"a piece showing the texture's left half",
       square,
       {{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}},
       true,
       {{{{356, 456}, {484, 456}, {484, 584}, {356, 584}}}}},
      {"a piece showing the right half", square, {{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}}, true, {}},
      {"a quad turned a quarter",
       {{{612, 200}, {612, 712}, {100, 712}, {100, 200}}},
       whole,
       true,
       {{{{356, 328}, {356, 392}, {228, 392}, {228, 328}}}}},
      {"a quad too small to cut", {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, whole, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_FPoint corners[4], uv[4];
    std::copy(c.corners.begin(), c.corners.end(), corners);
    std::copy(c.uv.begin(), c.uv.end(), uv);
    std::vector<Four> at;
    const bool cut = cover.ForEachShowingPart(corners, uv, [&](const SDL_FPoint(&quad)[4], const SDL_FPoint(&in)[4]) {
      at.push_back({quad[0], quad[1], quad[2], quad[3]});
      for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(in[k].x, partUv[k].x) << "corner " << k;
        EXPECT_FLOAT_EQ(in[k].y, partUv[k].y) << "corner " << k;
      }
    });
    EXPECT_EQ(cut, c.cut);
    ASSERT_EQ(at.size(), c.want.size());
    for (std::size_t i = 0; i < at.size(); ++i)
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(at[i][k].x, c.want[i][k].x, 1e-3) << "corner " << k;
        EXPECT_NEAR(at[i][k].y, c.want[i][k].y, 1e-3) << "corner " << k;
      }
  }
}

}  // namespace
}  // namespace sc
