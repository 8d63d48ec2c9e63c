// The game and the engine call no C library transcendental function: glibc's and the web
// build's (musl's) differ in their last bits, and a run must give the same numbers on both.
// They call platform/core/portable_math.h instead. The exact functions (sqrt, floor, round,
// fmod, fabs...) give the same bits everywhere and stay allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders read, under the source tree, and the one file that may call them.
const char* const kFolders[] = {"src", "app"};
const char* const kAllowed[] = {"src/platform/core/portable_math.cpp"};

// A call of a transcendental function, with or without std:: (a method `.exp(` or a
// namespace `log::` is no call of them).
const std::regex kCall(
    R"((^|[^\w.>:])(std\s*::\s*|::)?(sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|logb|pow|cbrt|hypot|erf|erfc|tgamma|lgamma)[fl]?\s*\()");

// The line numbers and text of the calls in a file, comments and string literals left out.
std::vector<std::string> CallsIn(const fs::path& file) {
  static const std::regex kString(R"("([^"\\]|\\.)*")");
  std::vector<std::string> found;
  std::ifstream in(file);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string code = std::regex_replace(line, kString, "\"\"");
    if (std::regex_search(code.substr(0, code.find("//")), kCall))
      found.push_back(std::to_string(number) + ": " + line);
  }
  return found;
}

TEST(MathsRules, NoGameOrEngineCodeCallsTheCLibrarysTranscendentals) {
  const fs::path root = SNAKE_SOURCE_DIR;
  int filesRead = 0;
  for (const char* folder : kFolders) {
    ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      if (std::find(std::begin(kAllowed), std::end(kAllowed), relative) != std::end(kAllowed)) continue;
      ++filesRead;
      for (const std::string& call : CallsIn(entry.path())) ADD_FAILURE() << relative << ":" << call;
    }
  }
  EXPECT_GT(filesRead, 100) << "the source tree was not found";
}

// The reader itself: the forms a call takes are found; look-alikes, comments and the exact
// functions are not.
TEST(MathsRules, TheReaderFindsCallsInEveryForm) {
  const fs::path file = fs::temp_directory_path() / "maths_rules_probe.cpp";
  std::ofstream(file) << "float a = std::sin(x);\n"
                         "float b = cosf (x) + 1;\n"
                         "y = ::atan2(p, q);\n"
                         "z = std :: pow(2.0, k);\n"
                         "w = 1 - exp(-t);\n"
                         "log::Info(\"exp(1)\");\n"
                         "v = curve.exp(3) + p->log(2);\n"
                         "u = Exp(t) + mysin(t) + std::sqrt(s) + std::fmod(a, 1.0f) + std::round(r);\n"
                         "// std::cos(a) in a comment\n";
  std::vector<std::string> lines;
  for (const std::string& call : CallsIn(file)) lines.push_back(call.substr(0, call.find(':')));
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  fs::remove(file);
}

}  // namespace
