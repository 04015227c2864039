/*
 * Exercises the administrator path from the request to the replaced folder, with a shell script
 * standing in for pkexec. The fixture builds an installed folder and a new one that differ in the
 * text of their executable, and points PATH at the script's folder. Each test picks the script's
 * answer, calls swap_in_as_administrator and reads the installed executable to see which version
 * is in place.
 */
#include "update/administrator.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "update/app_folder.hpp"

namespace orbela::update {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a lost executable fails the comparison
// with "old" or "new".
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The execute permission is needed twice: to start the pkexec script, and to pass the executable
// test in check_new_folder.
void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  fs::permissions(p, fs::perms::owner_all);
}

// The administrator prompt replaced by a script on PATH: it either runs the command it is given (as an
// administrator who says yes would) or answers as polkit does when the user dismisses the prompt.
class AdministratorPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs and tests in separate folders.
    root_ = fs::temp_directory_path() / ("orbela-admin-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    folder_ = root_ / "lib" / "orbela";
    write(folder_ / kFolderMarker, "id\n");
    write(folder_ / kExecutableName, "old");
    source_ = root_ / "unpacked" / "orbela";
    write(source_ / kFolderMarker, "id\n");
    write(source_ / kExecutableName, "new");
    old_path_ = std::getenv("PATH");
    // PATH holds this one folder only, so a pkexec installed on the machine cannot be found and no
    // real prompt appears.
    setenv("PATH", (root_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(root_);
  }
  void prompt_answers(std::string_view script) { write(root_ / "bin" / "pkexec", "#!/bin/sh\n" + std::string(script) + "\n"); }

  fs::path root_, folder_, source_;
  std::string old_path_;
};

TEST_F(AdministratorPrompt, AnAcceptedPromptReplacesTheFolderThroughTheExecutable) {
  // The script becomes the command it was given, so that command's exit code is what the caller
  // sees as the answer of pkexec.
  prompt_answers("exec \"$@\"");
  auto done = swap_in_as_administrator(ORBELA_HOST_BINARY, folder_, source_);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read(folder_ / kExecutableName), "new");
}

TEST_F(AdministratorPrompt, ARefusalLeavesTheOldFolder) {
  // 126 and 127 lead to the refusal message, while 1 takes the general failure branch. The old
  // executable must survive all three.
  for (std::string_view answer : {"exit 126", "exit 127", "exit 1"}) {
    prompt_answers(answer);
    auto done = swap_in_as_administrator(ORBELA_HOST_BINARY, folder_, source_);
    ASSERT_FALSE(done);
    if (answer != "exit 1") {
      EXPECT_EQ(done.error(), "administrator rights were refused; the installed version is unchanged");
    }
    EXPECT_EQ(read(folder_ / kExecutableName), "old");
  }
}

TEST_F(AdministratorPrompt, TheExecutableReplacesOnlyAnInstalledFolder) {
  prompt_answers("exec \"$@\"");
  // The prompt says yes and the source is complete, so the absent marker is the reason for the
  // failure.
  fs::remove(folder_ / kFolderMarker);
  EXPECT_FALSE(swap_in_as_administrator(ORBELA_HOST_BINARY, folder_, source_));
  EXPECT_EQ(read(folder_ / kExecutableName), "old");
  fs::remove_all(root_ / "bin");
  EXPECT_FALSE(swap_in_as_administrator(ORBELA_HOST_BINARY, folder_, source_));  // no pkexec at all
}

}  // namespace
}  // namespace orbela::update
