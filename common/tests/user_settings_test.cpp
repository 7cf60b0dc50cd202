#include "common/user_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr common::SettingsRules kNoLinks{common::HomeLookup::EnvironmentThenPasswords, false};
constexpr common::SettingsRules kLinks{common::HomeLookup::Environment, true};

// A key folder of its own, and the environment put back afterwards.
class UserSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/user_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    key_ = common::open_settings_key(folder_.c_str());
    ASSERT_GE(key_, 0);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? value : "", value != nullptr);
    }
  }
  void TearDown() override {
    common::close_settings_key(key_);
    for (const auto& [name, value, was_set] : saved_) {
      if (was_set)
        setenv(name.c_str(), value.c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::filesystem::remove_all(folder_);
  }
  void write(const char* value, const std::string& bytes) {
    std::ofstream(folder_ + "/" + value, std::ios::binary) << bytes;
  }

  std::string folder_;
  int key_ = -1;
  std::vector<std::tuple<std::string, std::string, bool>> saved_;
};

TEST_F(UserSettings, ANumberIsExactlyFourBytesLeastSignificantFirst) {
  struct Case {
    const char* bytes;
    size_t length;
    bool readable;
  };
  const Case cases[] = {
      {"\x34\x12\x00\x00", 4, true},
      {"\x34\x12\x00", 3, false},
      {"\x34\x12\x00\x00\x00", 5, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    write("Number", std::string(c.bytes, c.length));
    uint32_t number = 0;
    EXPECT_EQ(common::read_setting_u32(kNoLinks, key_, "Number", &number), c.readable) << c.length;
    if (c.readable) {
      EXPECT_EQ(number, 0x1234u);
    }
  }
  uint32_t number = 0;
  EXPECT_FALSE(common::read_setting_u32(kNoLinks, key_, "Missing", &number));
}

// Neither a FIFO (which would block an open for reading) nor a folder is a
// value; a link is one only for the rules that follow links.
TEST_F(UserSettings, OnlyARegularFileIsAValue) {
  write("Target", std::string("\x01\x00\x00\x00", 4));
  ASSERT_EQ(symlink((folder_ + "/Target").c_str(), (folder_ + "/Link").c_str()), 0);
  ASSERT_EQ(mkfifo((folder_ + "/Fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder_ + "/Folder").c_str(), 0700), 0);
  uint32_t number = 0;
  EXPECT_TRUE(common::read_setting_u32(kLinks, key_, "Link", &number));
  EXPECT_FALSE(common::read_setting_u32(kNoLinks, key_, "Link", &number));
  for (const char* value : {"Fifo", "Folder"}) {
    EXPECT_FALSE(common::read_setting_u32(kLinks, key_, value, &number)) << value;
  }
}

TEST_F(UserSettings, TheConfigurationFolderFollowsXdgThenHome) {
  char path[PATH_MAX];
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  setenv("HOME", "/home/someone", 1);
  ASSERT_TRUE(common::config_home(common::HomeLookup::Environment, path));
  EXPECT_STREQ(path, "/xdg/config");

  // A relative XDG_CONFIG_HOME is ignored.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  ASSERT_TRUE(common::config_home(common::HomeLookup::Environment, path));
  EXPECT_STREQ(path, "/home/someone/.config");

  // Without HOME only the password database can name the home folder.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(common::config_home(common::HomeLookup::Environment, path));
  ASSERT_TRUE(common::config_home(common::HomeLookup::EnvironmentThenPasswords, path));
  EXPECT_EQ(std::string(path).rfind("/.config"), std::string(path).size() - 8);
}

// Both libraries find a key here, so that one setting serves both; a path
// that does not fit is no key rather than a cut one.
TEST_F(UserSettings, AKeyIsAFolderInTheVendorFolder) {
  char path[PATH_MAX];
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  ASSERT_TRUE(common::settings_key_path(common::HomeLookup::Environment, "some-key", path));
  EXPECT_EQ(std::string(path),
            std::string("/xdg/config/") + common::kSettingsVendorFolder + "/some-key");
  const std::string long_name(PATH_MAX - 20, 'k');
  EXPECT_FALSE(common::settings_key_path(common::HomeLookup::Environment, long_name.c_str(), path));
}

}  // namespace
