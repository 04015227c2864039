/*
 * Exercises the updater from configuration through to replacing an installed folder. The helpers
 * build minisign keys and signatures as text, so archives can be signed here with keys made for
 * the run. Installation tests share a fixture that lays out an old version under a temporary
 * folder, then compare that tree before and after an attempt. The remaining tests send bridge
 * commands to a host on the fake platform and check that no main-thread work was queued.
 */
#include "services/updater.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/context.hpp"
#include "app/host.hpp"
#include "tests/fake_platform.hpp"
#include "tests/test_archive.hpp"
#include "update/archive.hpp"

namespace orbela::services {
namespace {

std::string b64(std::string_view bytes) {
  // The encoded length reported by libsodium includes a terminating NUL, which the resize below
  // drops. Three input bytes give 5 here and a final string of 4 characters.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// The Base64 of a minisign public-key file, as the build setting holds it.
std::string public_key_setting(std::string_view record) {
  // Base64 is applied twice: first to the binary record, then to the whole two-line text around
  // it.
  return b64("untrusted comment: minisign public key 0123456789ABCDEF\n" + b64(record) + "\n");
}

// Builds a 42-byte record: the two-letter algorithm tag, an 8-byte key id (A0 to A7) and 32 key
// bytes (0 to 31). The key bytes are only a pattern, so this serves tests that parse a key but
// never verify with it.
std::string key_record() {
  std::string r = "Ed";
  for (int i = 0; i < 8; ++i) r.push_back(static_cast<char>(0xA0 + i));
  for (int i = 0; i < 32; ++i) r.push_back(static_cast<char>(i));
  return r;
}

TEST(UpdaterRegistration, FailsOnAnUnusableConfiguration) {
  const std::string endpoint = "https://updates.example.org/latest/{{target}}-{{arch}}.json";
  EXPECT_TRUE(Updater::create({{endpoint}, "", {}}, "0.1.8"));
  EXPECT_TRUE(Updater::create({{endpoint}, public_key_setting(key_record()), {}}, "0.1.8"));
  // Each refusal below has one thing wrong: no endpoint at all, plain http instead of https, key
  // text that is not an encoded minisign file, and a version with two numbers instead of three.
  EXPECT_FALSE(Updater::create({{}, "", {}}, "0.1.8"));
  EXPECT_FALSE(Updater::create({{"http://updates.example.org/latest.json"}, "", {}}, "0.1.8"));
  EXPECT_FALSE(Updater::create({{endpoint}, "garbage", {}}, "0.1.8"));
  EXPECT_FALSE(Updater::create({{endpoint}, "", {}}, "0.1"));
}

TEST(UpdaterRegistration, WithoutAKeyFindsNoUpdateAndAsksNoEndpoint) {
  static const assets::AssetTable no_assets({}, {});
  testing::FakePlatform platform;
  app::GeneratedContext context = app::build_generated_context(no_assets);
  app::Host host(context, platform);
  auto updater = Updater::create({{"https://127.0.0.1:9/never-asked"}, "", {}}, "0.1.8");
  ASSERT_TRUE(updater);
  host.add_service(std::move(*updater));
  auto found = testing::invoke(host, R"({"command": "updater.check"})");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->is_null());
  // The fake platform holds posted tasks until a test runs them, so an empty queue shows that the
  // check left no work for the main thread.
  EXPECT_TRUE(platform.main_tasks.empty());
}

// ---- Installing a downloaded archive ----------------------------------------------------------------

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing file shows up as a content
// mismatch rather than an exception.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under `root` with its content (links as their targets), to compare a folder byte for byte.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Links must be tested first, because is_regular_file follows them and would record the
    // target's content instead of the link itself.
    if (it->is_symlink()) out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) out[rel] = read(it->path());
    else out[rel] = "/";
  }
  return out;
}

// Gives each test fresh key pairs and version 0.1.8 installed at lib/orbela. Only that folder
// lives in lib, so anything an install leaves behind there is noticeable.
class InstallArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto_sign_keypair(pk_, sk_);
    crypto_sign_keypair(other_pk_, other_sk_);
    // The process id and test name keep tests running at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("orbela-install-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "unpacked");
    const auto old = testing::make_tar_gz(testing::app_folder_entries("0.1.8"));
    ASSERT_TRUE(update::unpack_archive(old, root_ / "unpacked"));
    fs::create_directories(root_ / "lib");
    // Unpacking happens outside lib and the result is moved in, so the snapshot taken below holds
    // nothing but the installed folder.
    fs::rename(root_ / "unpacked" / "orbela", root_ / "lib" / "orbela");
    executable_ = root_ / "lib" / "orbela" / "orbela";
    before_ = snapshot(root_ / "lib");
  }
  void TearDown() override { fs::remove_all(root_); }

  update::MinisignPublicKey key() const {
    update::MinisignPublicKey k;
    // These id bytes must match the ones written by sign(), as the signature file names the key it
    // was made with.
    k.key_id = {1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(pk_, pk_ + 32, k.key.begin());
    return k;
  }
  // A pre-hashed minisign signature file, Base64, made with `sk` under this key's id.
  std::string sign(const std::vector<std::uint8_t>& archive, const unsigned char* sk) const {
    unsigned char hash[64], sig[64], global[64];
    // The signature covers the 64-byte BLAKE2b hash of the archive, not the archive itself; the
    // "ED" tag written below marks this pre-hashed form.
    crypto_generichash(hash, 64, archive.data(), archive.size(), nullptr, 0);
    crypto_sign_detached(sig, nullptr, hash, 64, sk);
    const std::string comment = "timestamp:1";
    // The second signature covers the first signature's 64 bytes followed by the trusted comment
    // without its "trusted comment: " prefix. Changing either one invalidates it.
    std::string global_input(reinterpret_cast<char*>(sig), 64);
    global_input += comment;
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_input.data()), global_input.size(), sk);
    return b64("untrusted comment: signature\n" + b64("ED" + std::string("\x01\x02\x03\x04\x05\x06\x07\x08") +
                                                       std::string(reinterpret_cast<char*>(sig), 64)) +
               "\ntrusted comment: " + comment + "\n" + b64(std::string(reinterpret_cast<char*>(global), 64)) + "\n");
  }

  unsigned char pk_[32], sk_[64], other_pk_[32], other_sk_[64];
  fs::path root_, executable_;
  std::map<std::string, std::string> before_;
};

TEST_F(InstallArchive, ReplacesTheFolderWithACorrectlySignedArchive) {
  const auto archive = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  auto done = install_archive(archive, sign(archive, sk_), key(), executable_);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read(executable_), "#!/bin/sh\necho 0.1.9\n");
  // Nothing is left beside the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "lib"), fs::directory_iterator()), 1);
}

TEST_F(InstallArchive, RefusalsLeaveTheOldFolderByteIdentical) {
  const auto good = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  auto tampered = good;
  // Flips a single bit in the middle, keeping the size the same, while the case below still uses
  // the signature of the untouched archive.
  tampered[tampered.size() / 2] ^= 0x40;
  // From lib, this entry's path resolves to root_/evil, the place checked at the end of each case.
  // An escape that landed inside lib would show in the snapshot instead.
  const auto climbing = testing::make_tar_gz(testing::app_folder_entries("0.1.9", {{"orbela/../../evil", 'f', "x"}}));
  const auto no_folder = testing::make_tar_gz({{"orbela/", 'd', "", 0755}, {"orbela/readme", 'f', "x"}});
  struct Case {
    std::string name;
    std::vector<std::uint8_t> archive;
    std::string signature;
  };
  // The climbing and folder-less archives carry valid signatures, so their refusal has to come
  // from inspecting the contents.
  for (const Case& c : std::vector<Case>{
           {"signed with another key", good, sign(good, other_sk_)},
           {"tampered after signing", tampered, sign(good, sk_)},
           {"a ../ entry", climbing, sign(climbing, sk_)},
           {"no application folder inside", no_folder, sign(no_folder, sk_)},
           {"no signature", good, ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(install_archive(c.archive, c.signature, key(), executable_));
    EXPECT_EQ(snapshot(root_ / "lib"), before_);
    EXPECT_FALSE(fs::exists(root_ / "evil"));
  }
}

TEST_F(InstallArchive, SplitStepsVerifyFirstThenInstall) {
  const auto good = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  auto tampered = good;
  tampered[tampered.size() / 2] ^= 0x40;
  EXPECT_TRUE(verify_archive(good, sign(good, sk_), key()));
  EXPECT_FALSE(verify_archive(tampered, sign(good, sk_), key()));
  EXPECT_FALSE(verify_archive(good, sign(good, other_sk_), key()));
  EXPECT_EQ(snapshot(root_ / "lib"), before_);
  // This step takes neither signature nor key, so the caller must have verified the same bytes
  // beforehand.
  auto done = install_verified_archive(good, executable_);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(read(executable_), "#!/bin/sh\necho 0.1.9\n");
}

// No check has run, so rid 1 refers to nothing; the last message omits the rid altogether. All
// must be reported as invalid requests.
TEST(UpdaterSteps, InstallNeedsAnUpdateThatWasDownloaded) {
  testing::TestHost t;
  auto updater = Updater::create({{"https://127.0.0.1:9/never-asked"}, public_key_setting(key_record()), {}}, "0.1.8");
  ASSERT_TRUE(updater);
  t.host.add_service(std::move(*updater));
  for (std::string_view m : {R"({"command":"updater.install","args":{"rid":1}})",
                             R"({"command":"updater.download","args":{"rid":1,"onEvent":{"$channel":3}}})",
                             R"({"command":"updater.install","args":{}})"}) {
    auto r = t.call(m);
    ASSERT_FALSE(r) << m;
    EXPECT_EQ(r.error().kind, bridge::ErrorKind::Invalid) << m;
  }
  EXPECT_TRUE(t.platform.main_tasks.empty());
}

TEST_F(InstallArchive, RefusesToReplaceAFolderThatWasNotInstalled) {
  // Removes the marker file that app_folder_entries puts in the folder. The new archive is valid
  // and correctly signed, so the refusal depends on the folder being replaced.
  fs::remove(root_ / "lib" / "orbela" / ".orbela-app-folder");
  const auto archive = testing::make_tar_gz(testing::app_folder_entries("0.1.9"));
  EXPECT_FALSE(install_archive(archive, sign(archive, sk_), key(), executable_));
  EXPECT_EQ(read(executable_), "#!/bin/sh\necho 0.1.8\n");
}

}  // namespace
}  // namespace orbela::services
