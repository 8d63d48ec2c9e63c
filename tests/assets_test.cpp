// Where the game looks for its assets folder.
#include "platform/io/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace sc::testing {
namespace {

namespace fs = std::filesystem;

class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("snake-assets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // An assets folder holding a settings file.
  fs::path MakeAssets(const fs::path& at) {
    fs::create_directories(at);
    std::ofstream(at / "settings.json") << "{}";
    return at;
  }
  fs::path dir_;
};

TEST_F(AssetFolderTest, BesideTheBinaryThenTheVariableThenTheSourceTree) {
  const fs::path bin = dir_ / "bin", source = dir_ / "src";
  // Nothing beside the binary: the variable, then the source tree.
  EXPECT_EQ(ChooseAssetFolder(bin, "/elsewhere/assets", source), fs::path("/elsewhere/assets"));
  EXPECT_EQ(ChooseAssetFolder(bin, "", source), source / "assets");
  EXPECT_EQ(ChooseAssetFolder(bin, nullptr, source), source / "assets");
  EXPECT_EQ(ChooseAssetFolder(std::nullopt, nullptr, source), source / "assets");
  // A folder without a settings file beside the binary does not count.
  fs::create_directories(bin / "assets");
  EXPECT_EQ(ChooseAssetFolder(bin, nullptr, source), source / "assets");
  // The installed layout, then a folder right beside the binary; both beat the variable.
  const fs::path installed = MakeAssets(dir_ / "share" / "snake-climb" / "assets");
  EXPECT_EQ(ChooseAssetFolder(bin, "/elsewhere/assets", source), installed);
  const fs::path beside = MakeAssets(bin / "assets");
  EXPECT_EQ(ChooseAssetFolder(bin, "/elsewhere/assets", source), beside);
}

}  // namespace
}  // namespace sc::testing
