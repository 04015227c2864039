/*
 * Runs the folder functions on real directories under the temporary folder. The fixture installs a
 * version "old" in lib/orbela; the tests offer a version "new" from a work folder or from
 * elsewhere and read the executable's text to see which one is in place. Listing the names in lib
 * shows whether work folders were left behind or wrongly removed.
 */
#include "update/app_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace orbela::update {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The default gives no execute permission, so a file counts as an executable for check_new_folder
// only when the caller asks for it.
void write(const fs::path& p, std::string_view text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  fs::permissions(p, perms);
}

// An installed folder "<root>/lib/orbela" of the given version.
void make_folder(const fs::path& folder, std::string_view version) {
  // The application code shown here tests only that the marker exists, so its text does not
  // matter. The version is the executable's whole content, which lets read() tell old from new.
  write(folder / kFolderMarker, "app.orbela.desktop\n");
  write(folder / kExecutableName, version, fs::perms::owner_all);
  write(folder / "icons" / "orbela.svg", "<svg/>");
}

class AppFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("orbela-folder-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    folder_ = root_ / "lib" / "orbela";
    make_folder(folder_, "old");
  }
  void TearDown() override { fs::remove_all(root_); }
  // Directory order is unspecified, so the names are sorted to be comparable with a fixed list.
  std::vector<std::string> beside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_.parent_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path root_, folder_;
};

TEST_F(AppFolder, FindsTheInstalledFolderThroughTheLauncherLink) {
  fs::create_directories(root_ / "bin");
  // A relative link target counts from the link's own folder: from bin, it leads to
  // lib/orbela/orbela.
  fs::create_symlink("../lib/orbela/orbela", root_ / "bin" / "orbela");
  auto found = application_folder(root_ / "bin" / "orbela");
  ASSERT_TRUE(found) << found.error();
  // The expected path is made canonical as well, since the temporary folder may itself be reached
  // through a link.
  EXPECT_EQ(*found, fs::canonical(folder_));
  // A build folder, without the marker, is never taken for an application folder.
  fs::remove(folder_ / kFolderMarker);
  EXPECT_FALSE(application_folder(root_ / "bin" / "orbela"));
}

TEST_F(AppFolder, SwapsTheNewFolderInAndRemovesTheOld) {
  auto work = make_work_folder(folder_);
  ASSERT_TRUE(work) << work.error();
  // The new folder lies directly in the work folder, as swap_in requires, because it deletes the
  // parent after the exchange.
  make_folder(*work / "orbela", "new");
  ASSERT_TRUE(swap_in(folder_, *work / "orbela"));
  EXPECT_EQ(read(folder_ / kExecutableName), "new");
  // A single remaining name proves that the old folder and the work folder are both gone.
  EXPECT_EQ(beside(), std::vector<std::string>{"orbela"});
}

TEST_F(AppFolder, LeavesTheOldFolderWhenTheNewOneIsIncomplete) {
  // Each round leaves out one of the two files that check_new_folder asks for, so each check has
  // to refuse by itself.
  for (auto missing : {kFolderMarker, kExecutableName}) {
    auto work = make_work_folder(folder_);
    ASSERT_TRUE(work);
    make_folder(*work / "orbela", "new");
    fs::remove(*work / "orbela" / missing);
    EXPECT_FALSE(swap_in(folder_, *work / "orbela"));
    EXPECT_EQ(read(folder_ / kExecutableName), "old");
    // swap_in leaves the work folder alone when it refuses, so its removal falls to the caller,
    // here the test.
    fs::remove_all(*work);
  }
}

TEST_F(AppFolder, CopiesFromElsewhereThenSwaps) {
  // This source is outside lib, so the new version must first be copied beside the old one.
  const fs::path source = root_ / "unpacked" / "orbela";
  make_folder(source, "new");
  fs::create_symlink("icons/orbela.svg", source / "icon-link");
  ASSERT_TRUE(copy_and_swap_in(folder_, source));
  EXPECT_EQ(read(folder_ / kExecutableName), "new");
  // read_symlink succeeds only on a link, so this also shows that the copy did not turn it into a
  // plain file.
  EXPECT_EQ(fs::read_symlink(folder_ / "icon-link"), "icons/orbela.svg");
  EXPECT_NE(fs::status(folder_ / kExecutableName).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(beside(), std::vector<std::string>{"orbela"});
}

TEST_F(AppFolder, NextStartRemovesOnlyItsOwnLeftovers) {
  auto work = make_work_folder(folder_);
  ASSERT_TRUE(work);
  make_folder(*work / "orbela", "half-done");
  // The prefix and the six-character ending both fit; only the name in the middle, "other", keeps
  // this folder from being removed.
  fs::create_directories(folder_.parent_path() / ".orbela-update-other-abcdef");  // another folder's
  fs::create_directories(folder_.parent_path() / "something-else");
  remove_leftovers(folder_);
  EXPECT_EQ(beside(), (std::vector<std::string>{".orbela-update-other-abcdef", "orbela", "something-else"}));
  EXPECT_EQ(read(folder_ / kExecutableName), "old");
}

}  // namespace
}  // namespace orbela::update
