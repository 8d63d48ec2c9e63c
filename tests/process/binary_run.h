#pragma once
// Running the built game as scripts do: a fresh folder per test, the binary run with shell
// words and an environment, its exit status and output; a real window under Xvfb; saved
// PNGs read back as RGBA pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace sc::testing {

struct RunResult {
  int status = -1;
  std::string out, err;
};

class BinaryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("snake-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the game with `args` (shell words; paths here have no spaces) and `env` prefixed.
  // Runs at once from several threads give each its own `tag` for its output files.
  RunResult Run(const std::string& args, const std::string& env = "", const std::string& tag = "") {
    return RunBinary(SNAKE_BINARY, args, env, tag);
  }
  RunResult RunBinary(const std::string& binary, const std::string& args, const std::string& env = "",
                      const std::string& tag = "") const {
    const std::filesystem::path out = dir_ / (tag + "stdout"), err = dir_ / (tag + "stderr");
    const std::string cmd = env + " " + binary + " " + args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  std::string Headless(const std::string& more) {
    return "--headless --prefs " + (dir_ / "prefs.json").string() + " " + more;
  }

  std::filesystem::path dir_;
};

// The environment of a run in a real window under Xvfb, with `audio` naming SDL's audio
// driver (silent by default) and vsync and frame pacing off unless `paced`. Leaks are
// checked there too: system libraries are suppressed by tests/lsan.supp (asan preset), and
// Mesa's software GL driver is kept loaded so that what it holds at exit counts as
// reachable instead of as a leak in an unloaded, unnameable library.
inline std::string WindowEnv(const std::string& audio = "SDL_AUDIODRIVER=dummy", bool paced = false) {
  std::string env = audio + (paced ? "" : " SNAKE_VSYNC=off") + " xvfb-run -a -s '-screen 0 600x1000x24' env";
  for (const char* driver :
       {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
    if (std::filesystem::exists(driver)) {
      // Preloading puts the driver before the sanitizer runtime, which is fine here.
      env += std::string(" LD_PRELOAD=") + driver + " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0";
      break;
    }
  }
  return env;
}

inline bool HaveXvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

// Opens a test that needs a real window: without Xvfb it is skipped on a developer's
// machine, but where the environment sets CI it fails and says why, so a CI machine that
// lost Xvfb cannot pass while running none of the window tests.
#define SNAKE_REQUIRE_XVFB()                                                                              \
  do {                                                                                                    \
    if (!::sc::testing::HaveXvfb()) {                                                                     \
      if (std::getenv("CI")) FAIL() << "CI is set, but xvfb-run or Xvfb is missing: no window to run in"; \
      GTEST_SKIP() << "xvfb-run is not installed";                                                        \
    }                                                                                                     \
  } while (0)

using Image = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A saved PNG as RGBA pixels.
inline Image LoadRgba(const std::filesystem::path& file) {
  Image loaded(IMG_Load(file.string().c_str()), SDL_FreeSurface);
  if (!loaded) return Image(nullptr, SDL_FreeSurface);
  return Image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

inline const std::uint8_t* PixelAt(const SDL_Surface& image, int x, int y) {
  return static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch + x * 4;
}

// How many pixels of the rectangle [x0, x1) x [y0, y1) pass `pred(r, g, b)`; the whole
// image by default.
template <class Pred>
int CountPixels(const SDL_Surface& image, Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = image.w;
  if (y1 < 0) y1 = image.h;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* p = PixelAt(image, x, y);
      n += pred(p[0], p[1], p[2]) ? 1 : 0;
    }
  return n;
}

}  // namespace sc::testing
