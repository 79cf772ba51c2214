#include "platform/foundation/files.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/platform/foundation/sandbox_fixture.h"

namespace files = foundation::files;

namespace {

class Files : public Sandbox {};

TEST_F(Files, SandboxFoldersLiveUnderTheRoot) {
  EXPECT_EQ(files::documentsDir(), root_ + "/sandbox/Documents");
  EXPECT_EQ(files::cachesDir(), root_ + "/sandbox/Library/Caches");
  EXPECT_EQ(files::tmpDir(), root_ + "/sandbox/tmp");
  for (const auto& dir : {files::documentsDir(), files::cachesDir(), files::tmpDir()}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
  }
}

TEST_F(Files, WritesReadsCopiesAndRemoves) {
  const std::string dir = files::cachesDir() + "/a/b";
  EXPECT_TRUE(files::createDirectories(dir));
  EXPECT_TRUE(files::createDirectories(dir)) << "existing already is fine";
  const std::string path = dir + "/config.data";
  const std::string bytes("x\0y\xff", 4);
  EXPECT_FALSE(files::exists(path));
  EXPECT_FALSE(files::read(path));
  EXPECT_EQ(files::size(path), 0u);

  ASSERT_TRUE(files::writeAtomic(path, bytes));
  EXPECT_TRUE(files::exists(path));
  EXPECT_EQ(files::read(path), bytes);
  EXPECT_EQ(files::size(path), 4u);
  EXPECT_EQ(files::read(dir), std::nullopt) << "a folder is not a file";

  const std::string copy = files::documentsDir() + "/copy.data";
  EXPECT_TRUE(files::copy(path, copy));
  EXPECT_EQ(files::read(copy), bytes);
  EXPECT_FALSE(files::copy(path, copy)) << "the destination exists";
  EXPECT_FALSE(files::copy(path + ".missing", copy + "2"));

  EXPECT_TRUE(files::remove(files::cachesDir() + "/a"));
  EXPECT_FALSE(files::exists(path));
  EXPECT_FALSE(files::remove(path));
  EXPECT_FALSE(files::writeAtomic(files::cachesDir() + "/missing-folder/x", "x"));
}

TEST_F(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  const std::string path = files::documentsDir() + "/state.plist";
  ASSERT_TRUE(files::writeAtomic(path, std::string(100000, 'a')));
  ASSERT_TRUE(files::writeAtomic(path, "short"));
  EXPECT_EQ(files::read(path), "short");
  ASSERT_TRUE(files::writeAtomic(files::documentsDir() + "/secret", "s", 0600));
  struct stat status {};
  ASSERT_EQ(::stat((files::documentsDir() + "/secret").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(files::documentsDir())) entries += entry.exists();
  EXPECT_EQ(entries, 2);
}

TEST(FileURL, GivesThePathOfTheUrlsTheAppBuilds) {
  const std::pair<const char*, const char*> cases[] = {
      {"file://localhost/var/app/Documents/a.mp4", "/var/app/Documents/a.mp4"},
      {"file:///private/var/app/Library/Caches/b.mp4", "/var/app/Library/Caches/b.mp4"},
      {"file:///tmp/x%20y.caf", "/tmp/x y.caf"},
      {"file:///tmp/100%", "/tmp/100%"},
      {"http://host/a", ""},
      {"/tmp/a", ""},
      {"", ""},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(files::pathFromFileURL(url), path) << url;
}

}  // namespace
