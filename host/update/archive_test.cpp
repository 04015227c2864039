/*
 * Tests the archive checks at two levels. A table feeds single entries to check_entry, and the
 * fixture tests pass whole archives, built in memory, to unpack_archive and then look at what is
 * on disk. The refusal tests reuse one destination folder for all their archives, so each refusal
 * must leave it empty or the following ones fail as well.
 */
#include "update/archive.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/test_archive.hpp"

namespace orbela::update {
namespace {

namespace fs = std::filesystem;
using testing::TarEntry;

// The symbolic link cases turn on a depth count that must not fall below 1, the top-level folder.
// "orbela/lib/up" starts at 2, and "../../outside" takes it to 1 and then 0, so it is refused.
// "orbela/lib/current" goes 2, 1, 2, 3 and passes. "orbela" -> "." has no step to count but starts
// at 0, which only the check after the loop catches; "orbela/here" -> "." starts at 1 and passes.
TEST(ArchiveEntry, RefusesEachDangerousKind) {
  struct Case {
    ArchiveEntry entry;
    bool allowed;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"orbela/orbela", EntryType::File, ""}, true},
           {{"./orbela/lib/", EntryType::Directory, ""}, true},
           {{"orbela/lib/current", EntryType::Symlink, "../icons/a.png"}, true},
           {{"orbela/lib/same", EntryType::Symlink, "./b/../c"}, true},
           {{"orbela/copy", EntryType::Hardlink, "orbela/orbela"}, true},
           {{"/etc/passwd", EntryType::File, ""}, false},                       // absolute path
           {{"orbela/../../x", EntryType::File, ""}, false},                    // ".." entry
           {{"../orbela/x", EntryType::Directory, ""}, false},
           {{"orbela/lib/..", EntryType::Directory, ""}, false},
           {{"orbela/up", EntryType::Symlink, "../outside"}, false},            // links leaving the folder
           {{"orbela/lib/up", EntryType::Symlink, "../../outside"}, false},
           {{"orbela/abs", EntryType::Symlink, "/etc/passwd"}, false},
           {{"orbela/empty", EntryType::Symlink, ""}, false},
           {{"orbela", EntryType::Symlink, "."}, false},                        // the folder above the top one
           {{"orbela/here", EntryType::Symlink, "."}, true},
           {{"orbela/hard", EntryType::Hardlink, "/etc/passwd"}, false},
           {{"orbela/hard", EntryType::Hardlink, "orbela/../../etc/passwd"}, false},
           {{"orbela/hard", EntryType::Hardlink, "other/file"}, false},
           {{"orbela/null", EntryType::Other, ""}, false},                      // device files, FIFOs, sockets
           {{"", EntryType::File, ""}, false},
           {{"./", EntryType::Directory, ""}, false},
       })
    EXPECT_EQ(check_entry(c.entry).has_value(), c.allowed) << c.entry.path << " -> " << c.entry.link_target;
}

class Unpacking : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart that run at the same time in one
    // temporary directory.
    root_ = fs::temp_directory_path() / ("orbela-archive-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // "into" has to exist before the call, because unpack_archive resolves its destination with
    // canonical(), which fails on a missing path.
    fs::create_directories(root_ / "into");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(Unpacking, WritesTheOneFolderWithModesAndLinks) {
  const auto archive = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  auto folder = unpack_archive(archive, root_ / "into");
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder->filename(), "orbela");
  EXPECT_TRUE(fs::is_regular_file(*folder / ".orbela-app-folder"));
  // The execute bit comes from the mode stored in the archive; without ARCHIVE_EXTRACT_PERM it
  // could get lost under the umask.
  EXPECT_NE(fs::status(*folder / "orbela").permissions() & fs::perms::owner_exec, fs::perms::none);
  // read_symlink returns the stored target text, so this shows that the link was written as a link
  // and its target left unchanged.
  EXPECT_EQ(fs::read_symlink(*folder / "orbela-link"), "icons/orbela.svg");
}

TEST_F(Unpacking, WritesNothingWhenAnyEntryIsRefused) {
  // Each refused entry comes after good ones, so a writer that checked as it went would have written.
  for (const TarEntry& bad : std::vector<TarEntry>{
           {"orbela/../escaped", 'f', "x"},
           {"/tmp/orbela-absolute-entry", 'f', "x"},
           {"orbela/out", 'l', "../../escaped"},
           {"orbela/passwd", 'h', "/etc/passwd"},
           {"orbela/null", 'c', ""},
           {"orbela/fifo", 'p', ""},
           {"beside/file", 'f', "x"},  // a second top-level folder
           {"loose-file", 'f', "x"},
       }) {
    SCOPED_TRACE(bad.path);
    const auto archive = testing::make_tar_gz(testing::app_folder_entries("0.1.9", {bad}));
    auto folder = unpack_archive(archive, root_ / "into");
    EXPECT_FALSE(folder);
    // "orbela/../escaped" would resolve to "into/escaped", inside the destination, so the
    // emptiness check is the one that would notice it.
    EXPECT_TRUE(fs::is_empty(root_ / "into"));
    EXPECT_FALSE(fs::exists(root_ / "escaped"));
    // This path lies outside root_, so TearDown does not remove it; a file of that name left there
    // by anything else makes the test fail.
    EXPECT_FALSE(fs::exists("/tmp/orbela-absolute-entry"));
  }
}

TEST_F(Unpacking, RefusesLinksThatLeaveThroughOtherLinks) {
  // Each link passes the check on its own; followed on disk, the second leaves the folder through the first.
  for (const std::vector<TarEntry>& chain : std::vector<std::vector<TarEntry>>{
           {{"orbela/l2", 'l', "."}, {"orbela/passwd", 'l', "l2/l2/l2/l2/l2/l2/l2/l2/../../../../../../../../etc/passwd"}},
           {{"orbela/passwd", 'l', "l2/l2/l2/l2/l2/l2/l2/l2/../../../../../../../../etc/passwd"}, {"orbela/l2", 'l', "."}},  // either order
           {{"orbela/icons/up", 'l', ".."}, {"orbela/icons/out", 'l', "up/../../escaped"}},
           {{"orbela/l2", 'l', "."}, {"orbela/l2/placed", 'f', "x"}},  // an entry placed below a link
       }) {
    // For a link entry the content is its target. In the last chain the final entry is a plain
    // file, so the trace shows its text "x" instead.
    SCOPED_TRACE(chain.back().path + " -> " + chain.back().content);
    auto folder = unpack_archive(testing::make_tar_gz(testing::app_folder_entries("0.1.9", chain)), root_ / "into");
    // Has to be an ASSERT: the next line calls error(), which is undefined when the result holds a
    // value.
    ASSERT_FALSE(folder);
    // Looking for "link" in the message ties the refusal to the link rules. For "orbela/icons/out"
    // the count alone goes 2, 3, 2, 1, 2 and passes; check_links refuses it because its first
    // step, "orbela/icons/up", is itself a link with more steps after it.
    EXPECT_NE(folder.error().find("link"), std::string::npos) << folder.error();
    EXPECT_TRUE(fs::is_empty(root_ / "into"));
  }
  // A link to another link, or into a folder by its own name, stays allowed.
  auto folder = unpack_archive(testing::make_tar_gz(testing::app_folder_entries(
                                   "0.1.9", {{"orbela/again", 'l', "orbela-link"}, {"orbela/up", 'l', "icons/../orbela"}})),
                               root_ / "into");
  // Both targets pass check_links: "orbela-link" is the last step, which may name a link, and
  // "icons/.." goes through a real folder and back to "orbela" without leaving it.
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(fs::read_symlink(*folder / "again"), "orbela-link");
}

TEST_F(Unpacking, RefusesWhatIsNotAnArchive) {
  const std::string junk = "not a tar.gz at all";
  EXPECT_FALSE(unpack_archive({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}, root_ / "into"));
  auto archive = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  // Headers before the cut may still read well, so the failure has to come from the reader ending
  // with something other than ARCHIVE_EOF.
  archive.resize(archive.size() / 2);  // cut off
  EXPECT_FALSE(unpack_archive(archive, root_ / "into"));
  // Without entries there is no top-level folder whose path could be returned, so this must be an
  // error and not an empty success.
  EXPECT_FALSE(unpack_archive(testing::make_tar_gz({}), root_ / "into"));
}

}  // namespace
}  // namespace orbela::update
