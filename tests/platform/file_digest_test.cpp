// A file's SHA-256 against the published test vectors: libcrypto here, the
// Windows CNG provider when the same test runs under Wine.
#include "platform/file_digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Bytes go to disk and the digest comes back as optional text, which is compared with the expected
// string. SetUp makes a folder named after the running test and TearDown removes it with its
// contents, so Write works only between the two. Write reuses one file name, so each table row
// replaces the bytes of the row before.
struct Vector {
  const char* name;
  // A row may hold a zero byte: the last one passes length 5, or the text would end at \0.
  std::string bytes;
  const char* digest;
};

class FileDigest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("dorvane-digest-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const std::string& bytes) {
    const auto file = folder_ / "firmware image.hex";
    // Binary mode keeps \r\n unchanged on Windows. The temporary stream closes at the end of this
    // statement, so the bytes are written out before the caller reads the file.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  std::filesystem::path folder_;
};

TEST_F(FileDigest, GivesThePublishedDigests) {
  // The million "a" spans several of the reads' chunks, ending part way in one.
  for (const auto& vector :
       {Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"a million a", std::string(1000000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        Vector{"bytes that text reading would change", std::string("\r\n\x1a\0\xff", 5),
               "7a6fde4f57527f37ae7864d588c6e9ca06fcde739c38ff333e63bebef9c2a8ff"}}) {
    EXPECT_EQ(platform::FileSha256(Write(vector.bytes)).value_or("none"), vector.digest) << vector.name;
  }
}

TEST_F(FileDigest, AFileThatCannotBeReadHasNone) {
  EXPECT_FALSE(platform::FileSha256(folder_ / "missing.hex"));
  // The folder exists, but has no bytes to hash.
  EXPECT_FALSE(platform::FileSha256(folder_));
}

}  // namespace
