#include "platform/backend/sdl/texture_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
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

  // One clear column of cells in sixteen.
  std::vector<std::pair<int, int>> most;
  const int wide = 16 * kCell;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < wide - kCell - 2; ++x) most.emplace_back(x, y);
  EXPECT_FALSE(TextureCoverage::Of(Picture(wide, h, most).data(), wide, h, wide * 4).cuts());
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
  // A texel in cell column 2 on the top row of cell row 5: rows 4 and 5 show (the texel
  // above it is in row 4).
  const auto rgba = Picture(w, h, {{2 * kCell + kCell / 2, 5 * kCell}});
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

// The solid rectangle holds only cells whose every texel within a filtered sample's reach
// is opaque; of two solid blocks it is the larger; a picture with little solid has none.
TEST(TextureCoverage, TheSolidRectangleIsTheLargestFullyOpaqueOne) {
  const int w = 16 * kCell, h = 16 * kCell;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
  const auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t alpha) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = alpha;
  };
  fill(0, 0, w, h, 128);                            // translucent everywhere
  fill(kCell, kCell, 13 * kCell, 12 * kCell, 255);  // a large opaque block
  fill(13 * kCell, 13 * kCell, w, h, 255);          // and a small one in the corner
  const TextureCoverage cover = TextureCoverage::Of(rgba.data(), w, h, w * 4);
  ASSERT_TRUE(cover.solid().has_value());
  const auto& s = *cover.solid();
  // The block's edge cells see the translucent texels beside them: one cell in from each side.
  EXPECT_FLOAT_EQ(s.u0, 2.0f / 16);
  EXPECT_FLOAT_EQ(s.v0, 2.0f / 16);
  EXPECT_FLOAT_EQ(s.u1, 12.0f / 16);
  EXPECT_FLOAT_EQ(s.v1, 11.0f / 16);
  EXPECT_FALSE(cover.cuts()) << "no cell is clear";

  fill(0, 0, w, h, 128);
  fill(kCell, kCell, 5 * kCell, 5 * kCell, 255);
  EXPECT_FALSE(TextureCoverage::Of(rgba.data(), w, h, w * 4).solid().has_value()) << "too little is solid";
}

// A pattern over a translucent ground: every texel a mix of the ground and one mark.
std::vector<std::uint8_t> Patterned(int w, int h, std::array<int, 4> ground, std::array<int, 4> mark) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Dots with soft edges on a quarter of the picture at most.
      const float dx = static_cast<float>(x % 16) - 7.5f, dy = static_cast<float>(y % 16) - 7.5f;
      const float c = std::clamp(4.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      for (int i = 0; i < 4; ++i)
        rgba[(static_cast<std::size_t>(y) * w + x) * 4 + i] =
            static_cast<std::uint8_t>(std::lround(ground[i] + c * (mark[i] - ground[i])));
    }
  return rgba;
}

// A straight-alpha blend of one RGBA texel over an opaque colour, in levels.
std::array<float, 3> Over(const float (&t)[4], const std::array<std::uint8_t, 3>& below) {
  std::array<float, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = t[i] * t[3] / 255 + below[i] * (1 - t[3] / 255);
  return out;
}

// The pattern over the cleared ground gives what the whole picture gives over the clear
// colour, for any clear colour and for filtered samples between texels too.
TEST(GroundSplit, ThePatternOverTheGroundGivesThePicture) {
  const int w = 64, h = 64;
  const std::array<int, 4> ground{12, 42, 32, 56}, mark{29, 106, 64, 204};
  const auto rgba = Patterned(w, h, ground, mark);
  const std::optional<GroundSplit> split = GroundSplit::Of(rgba.data(), w, h, w * 4);
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->ground(), (std::array<std::uint8_t, 4>{12, 42, 32, 56}));
  ASSERT_EQ(split->pattern().size(), rgba.size());
  EXPECT_EQ(split->pattern()[3], 0) << "the ground is gone from the pattern";
  const TextureCoverage cover = TextureCoverage::Of(split->pattern().data(), w, h, w * 4);
  EXPECT_TRUE(cover.cuts()) << "the pattern is mostly clear";

  const auto texel = [&](const std::vector<std::uint8_t>& p, int x, float t, float(&out)[4]) {
    // A filtered sample a fraction t of the way from texel x to texel x + 1 of row 7.
    for (int i = 0; i < 4; ++i) out[i] = (1 - t) * p[(7 * w + x) * 4 + i] + t * p[(7 * w + x + 1) * 4 + i];
  };
  for (const std::array<std::uint8_t, 3> below :
       {std::array<std::uint8_t, 3>{0, 0, 0}, {18, 22, 40}, {255, 255, 255}, {200, 10, 90}}) {
    const std::array<std::uint8_t, 3> cleared = GroundSplit::Over(split->ground(), below);
    for (int x = 0; x + 1 < 16; ++x)
      for (const float t : {0.0f, 0.25f, 0.5f}) {
        float whole[4], pattern[4];
        texel(rgba, x, t, whole);
        texel(split->pattern(), x, t, pattern);
        const auto want = Over(whole, below), got = Over(pattern, cleared);
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(got[i], want[i], 1.5) << "texel " << x << " + " << t << ", channel " << i;
      }
  }
}

TEST(GroundSplit, OnlyAPatternOverATranslucentGroundSplits) {
  const int w = 64, h = 64;
  const struct Case {
    const char* what;
    std::vector<std::uint8_t> rgba;
  } cases[] = {
      {"an opaque ground", Patterned(w, h, {12, 42, 32, 255}, {29, 106, 64, 255})},
      {"a clear ground", Patterned(w, h, {0, 0, 0, 0}, {255, 255, 255, 255})},
      {"a mark less opaque than the ground", Patterned(w, h, {12, 42, 32, 200}, {29, 106, 64, 100})},
      {"two marks",
       [&] {
         auto rgba = Patterned(w, h, {12, 42, 32, 56}, {29, 106, 64, 204});
         rgba[(7 * w + 7) * 4 + 0] = 250;  // a dot's centre of another colour
         return rgba;
       }()},
      {"no ground", Patterned(w, h, {12, 42, 32, 56}, {12, 42, 32, 56})},
  };
  for (const Case& c : cases) EXPECT_FALSE(GroundSplit::Of(c.rgba.data(), w, h, w * 4).has_value()) << c.what;
  const auto fine = Patterned(w, h, {12, 42, 32, 56}, {29, 106, 64, 204});
  EXPECT_FALSE(GroundSplit::Of(nullptr, w, h, w * 4).has_value());
  EXPECT_FALSE(GroundSplit::Of(fine.data(), w, h, w * 4 - 1).has_value());
  EXPECT_FALSE(GroundSplit::Of(fine.data(), 0, h, w * 4).has_value());
}

}  // namespace
}  // namespace sc
