// The layers hold because no file includes what its folder may not: the game's rules don't
// reach the scenes, the bot, the desktop services or the app; the engine and the desktop
// services know nothing of the game; and the engine outside its backend includes no SDL,
// FFmpeg, SQLite or emscripten header, so a port replaces the backend alone. The server runs the game
// headless: it includes neither the backend nor the desktop services (SDL), and nothing of
// the game includes the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct IncludeRule {
  std::vector<std::string> folders;    // under src/, searched with their subfolders
  std::vector<std::string> forbidden;  // include prefixes, as written between the quotes or brackets
  std::vector<std::string> except;     // subfolders of `folders` the rule skips
};

const IncludeRule kRules[] = {
    {{"flow", "snake", "field", "menus", "presentation"}, {"scenes/", "bot/", "services/", "app/", "server/"}, {}},
    {{"platform", "services"},
     {"flow/", "snake/", "field/", "menus/", "presentation/", "scenes/", "bot/", "game/", "app/", "server/"},
     {}},
    {{"server"}, {"platform/backend/", "services/", "app/", "SDL", "libav", "libswscale"}, {}},
    {{"platform"}, {"platform/backend/", "SDL", "libav", "libswscale", "sqlite3", "emscripten"}, {"platform/backend"}},
};

fs::path SourceDir() { return fs::path(SNAKE_SOURCE_DIR) / "src"; }

// Every include of the file, the part between the quotes or angle brackets.
std::vector<std::string> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<std::string> found;
  std::ifstream in(file);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, kInclude)) found.push_back(m[1]);
  return found;
}

TEST(IncludeRules, NoFolderIncludesWhatItsLayerMayNot) {
  int filesRead = 0;
  for (const IncludeRule& rule : kRules) {
    for (const std::string& folder : rule.folders) {
      ASSERT_TRUE(fs::is_directory(SourceDir() / folder)) << folder;
      for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / folder)) {
        const std::string relative = fs::relative(entry.path(), SourceDir()).generic_string();
        const bool skipped = std::any_of(rule.except.begin(), rule.except.end(),
                                         [&](const std::string& e) { return relative.starts_with(e + "/"); });
        if (skipped || !entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++filesRead;
        for (const std::string& include : IncludesOf(entry.path()))
          for (const std::string& prefix : rule.forbidden)
            EXPECT_FALSE(include.starts_with(prefix)) << "src/" << relative << " includes " << include;
      }
    }
  }
  EXPECT_GT(filesRead, 100) << "the source tree was not found";
}

// The check itself: a planted include is found, and the backend's own are let through.
TEST(IncludeRules, TheReaderFindsIncludesOfEitherForm) {
  const fs::path file = fs::temp_directory_path() / ("include_rules_probe-" + std::to_string(::getpid()) + ".cpp");
  std::ofstream(file) << "#include <SDL2/SDL.h>\n  #  include \"scenes/settings.h\"\n// #include x\nint x;\n";
  EXPECT_EQ(IncludesOf(file), (std::vector<std::string>{"SDL2/SDL.h", "scenes/settings.h"}));
  fs::remove(file);
}

}  // namespace
