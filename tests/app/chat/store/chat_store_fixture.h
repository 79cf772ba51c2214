#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"

// A fresh sandbox with the chat database of one user open.
class ChatStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kAccount = "10001";

  void SetUp() override { db->openDatabaseWithUserName(kAccount); }

  static std::string userFolder(const std::string& account) {
    return foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(account);
  }
  // A statement of the test itself on the open database, for what the store offers no reader of.
  std::unique_ptr<store::ResultSet> query(const std::string& sql, const std::vector<foundation::Value>& args = {}) {
    return db->dataBase()->executeQuery(sql, args);
  }
  int count(const std::string& sql, const std::vector<foundation::Value>& args = {}) {
    auto rows = query(sql, args);
    return rows->next() ? rows->intForColumn(0) : -1;
  }

  testkit::Harness h;
  std::shared_ptr<IMMsgDBAccess> db = IMMsgDBAccess::sharedInstance();
};
