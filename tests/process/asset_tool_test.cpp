// The asset tool against what is committed: a fresh run reproduces assets/ byte for byte,
// and every file it makes is either loaded by a built scene or marked in the tool as
// waiting for a coming feature (and no longer marked once a scene loads it).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "game_fixture.h"

namespace sc::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCommitted = fs::path(SNAKE_SOURCE_DIR) / "assets";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of its own under the system's temp folder, removed again at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag)
      : path_(fs::temp_directory_path() / ("snake-assets-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the built make_assets with one argument; its standard output goes to `out`.
int RunTool(const std::string& arg, const fs::path& out) {
  const std::string cmd = std::string("'") + SNAKE_MAKE_ASSETS + "' '" + arg + "' >'" + out.string() + "'";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The files the tool owns under an assets folder: everything in sprites/, sounds/ and video/.
std::set<std::string> ToolFolders(const fs::path& root) {
  std::set<std::string> files;
  for (const char* folder : {"sprites", "sounds", "video"}) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder, ec)) {
      if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).generic_string());
    }
  }
  return files;
}

// `make_assets --list`: each file it makes, mapped to the feature it waits for ("" = in use).
std::map<std::string, std::string> ToolList(const fs::path& scratch) {
  const fs::path out = scratch / "list.txt";
  EXPECT_EQ(RunTool("--list", out), 0);
  std::map<std::string, std::string> files;
  std::istringstream lines(Slurp(out));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    files[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  return files;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decoded RGBA bytes of a PNG, empty when it cannot be read.
std::string Pixels(const fs::path& png) {
  SurfacePtr loaded(IMG_Load(png.string().c_str()));
  if (!loaded) return {};
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return {};
  std::string bytes;
  for (int y = 0; y < rgba->h; ++y) {
    bytes.append(static_cast<const char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                 static_cast<std::size_t>(rgba->w) * 4);
  }
  return std::to_string(rgba->w) + "x" + std::to_string(rgba->h) + ":" + bytes;
}

TEST(AssetToolTest, AFreshRunReproducesTheCommittedFilesByteForByte) {
  const TempDir scratch("fresh");
  const fs::path fresh = scratch.path() / "assets";
  ASSERT_EQ(RunTool(fresh.string(), scratch.path() / "out.txt"), 0);

  const std::set<std::string> made = ToolFolders(fresh);
  EXPECT_EQ(ToolFolders(kCommitted), made) << "assets/sprites, sounds and video hold exactly what the tool makes";
  std::set<std::string> listed;
  for (const auto& [file, waits] : ToolList(scratch.path())) listed.insert(file);
  EXPECT_EQ(listed, made) << "make_assets --list names every file it writes";

  for (const std::string& file : made) {
    const fs::path committed = kCommitted / file;
    if (!fs::exists(committed) || Slurp(committed) == Slurp(fresh / file)) continue;
    // Tell a drawing that changed apart from a PNG library that encodes the same pixels
    // differently on this machine.
    const std::string pixels = fs::path(file).extension() == ".png" ? Pixels(committed) : "";
    const bool samePixels = !pixels.empty() && pixels == Pixels(fresh / file);
    ADD_FAILURE() << file << " differs from a fresh run of the tool: "
                  << (samePixels ? "same pixels, other PNG bytes (this machine's PNG library encodes differently)"
                                 : "regenerate with `make assets` and commit the result");
  }
}

class AssetUseTest : public GameFixture {};

// The game scene and the splash scene are built, so the files of both count as loaded.
// Lookups resolve while a scene is built (templates keep their sprites and clips); a short
// game covers anything looked up only once play starts.
TEST_F(AssetUseTest, EveryFileTheToolMakesIsLoadedByABuiltSceneOrWaitsForAFeature) {
  Start();
  ClickNamed("Start");
  FramesFor(2.0f);
  world().LoadScene(kSplashScene);
  std::set<std::string> loaded;
  for (const fs::path& file : world().assets().LoadedFiles()) loaded.insert(file.generic_string());

  const TempDir scratch("use");
  const std::map<std::string, std::string> made = ToolList(scratch.path());
  ASSERT_FALSE(made.empty());
  for (const auto& [file, waits] : made) {
    if (waits.empty()) {
      EXPECT_TRUE(loaded.contains(file)) << file << " is made but no built scene loads it: name the feature it "
                                         << "waits for in tools/assets (waiting.h), or stop making it";
    } else {
      EXPECT_FALSE(loaded.contains(file)) << file << " is loaded now: drop its note \"" << waits << "\" in the tool";
    }
  }
  for (const std::string& file : loaded)
    EXPECT_TRUE(made.contains(file)) << file << " is loaded but the tool never makes it";
}

}  // namespace
}  // namespace sc::testing
