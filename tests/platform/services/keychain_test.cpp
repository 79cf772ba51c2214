#include "platform/services/keychain.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/platform/foundation/sandbox_fixture.h"

using services::Keychain;
using services::KeychainStatus;

namespace {

class SecureStore : public Sandbox {
 protected:
  std::string storeFile() const { return root_ + "/sandbox/Library/Keychains/keychain.json"; }
};

TEST_F(SecureStore, AddReadUpdateRemoveByServiceAndAccount) {
  EXPECT_EQ(Keychain::read("halvorin_sdk", "UUID_QVDEVICE"), std::nullopt);
  EXPECT_EQ(Keychain::add("halvorin_sdk", "UUID_QVDEVICE", "a1b2c3d4e5f6a7b"), KeychainStatus::Ok);
  EXPECT_EQ(Keychain::add("halvorin_sdk", "UUID_QVDEVICE", "other"), KeychainStatus::Duplicate);
  EXPECT_EQ(Keychain::add("velqo", "UUID_QVDEVICE", "another service"), KeychainStatus::Ok);
  EXPECT_EQ(Keychain::read("halvorin_sdk", "UUID_QVDEVICE"), "a1b2c3d4e5f6a7b");
  EXPECT_EQ(Keychain::read("velqo", "UUID_QVDEVICE"), "another service");

  EXPECT_EQ(Keychain::update("halvorin_sdk", "UUID_QVDEVICE", std::string("\0bin\xff", 5)), KeychainStatus::Ok);
  EXPECT_EQ(Keychain::read("halvorin_sdk", "UUID_QVDEVICE"), std::string("\0bin\xff", 5));
  EXPECT_EQ(Keychain::update("halvorin_sdk", "nobody", "x"), KeychainStatus::NotFound);

  EXPECT_EQ(Keychain::remove("halvorin_sdk", "UUID_QVDEVICE"), KeychainStatus::Ok);
  EXPECT_EQ(Keychain::remove("halvorin_sdk", "UUID_QVDEVICE"), KeychainStatus::NotFound);
  EXPECT_EQ(Keychain::read("halvorin_sdk", "UUID_QVDEVICE"), std::nullopt);
  EXPECT_EQ(Keychain::read("velqo", "UUID_QVDEVICE"), "another service");
}

TEST_F(SecureStore, SecretsSurviveARestartInAFileOnlyTheUserReads) {
  ASSERT_EQ(Keychain::add("velqo", "LOGIN_PSW_TURMEL", "abc123"), KeychainStatus::Ok);
  foundation::resetShared();  // Nothing of the store lives in memory across a restart.
  EXPECT_EQ(Keychain::read("velqo", "LOGIN_PSW_TURMEL"), "abc123");
  struct stat status {};
  ASSERT_EQ(::stat(storeFile().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(std::filesystem::path(storeFile()).parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SecureStore, AnUnreadableStoreIsEmptyAndAFailedWriteChangesNothing) {
  std::filesystem::create_directories(std::filesystem::path(storeFile()).parent_path());
  ASSERT_TRUE(foundation::files::writeAtomic(storeFile(), "{broken", 0600));
  EXPECT_EQ(Keychain::read("s", "a"), std::nullopt);
  EXPECT_EQ(Keychain::add("s", "a", "x"), KeychainStatus::Ok);
  EXPECT_EQ(Keychain::read("s", "a"), "x");

  std::filesystem::remove_all(root_ + "/sandbox/Library/Keychains");
  ASSERT_TRUE(foundation::files::writeAtomic(root_ + "/sandbox/Library/Keychains", "a file, not a folder"));
  EXPECT_EQ(Keychain::add("s", "b", "y"), KeychainStatus::Failed);
  EXPECT_EQ(Keychain::read("s", "b"), std::nullopt);
}

}  // namespace
