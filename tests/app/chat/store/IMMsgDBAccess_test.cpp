/*
 * Checks the message database as a whole: where its file lies, which tables it creates, how it
 * changes accounts, and how it upgrades a database of an older layout. Opening by account name
 * picks a folder, opens the database in it and brings the tables up to date. The upgrade tests
 * therefore first write an old database into the account's folder and then open that account.
 * Small tests of peer names, group information and table deletion cover the answers for missing
 * rows and refused input.
 */
#include "app/chat/store/IMMsgDBAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/chat/store/ChatTableTexts.h"
#include "platform/foundation/files.h"
#include "tests/app/chat/store/chat_store_fixture.h"

namespace {

// Expects the table name in column 0 and its create text in column 1. The prefix "CREATE table" is
// 12 characters long, so the text from position 12 on is kept and the prefix put back as the
// constants spell it.
std::map<std::string, std::string> schemaOf(store::ResultSet& rows) {
  std::map<std::string, std::string> schema;
  // SQLite stores "CREATE table" with its first two words upper-cased; the rest as given.
  while (rows.next()) schema[rows.stringForColumn(0)] = "CREATE table" + rows.stringForColumn(1).substr(12);
  return schema;
}

}  // namespace

TEST_F(ChatStoreTest, DatabaseLiesInTheFolderNamedByTheAccountsDigest) {
  const std::string path = userFolder(kAccount) + "/im_demo.db";
  EXPECT_EQ(db->dataBase()->path(), path);
  EXPECT_TRUE(foundation::files::exists(path));
  EXPECT_EQ(IMMsgDBAccess::SessionTableName("x"), "Chat_" + foundation::crypto::md5Hex("x"));
  // The prefix "Chat_" has 5 characters and the hexadecimal digest 32, whatever the length of the
  // session id, so an id never appears in a table name as it is.
  EXPECT_EQ(IMMsgDBAccess::SessionTableName("x").size(), 5u + 32u);
}

TEST_F(ChatStoreTest, SchemaHoldsExactlyTheCreateTexts) {
  // Chat tables are made per conversation, so one has to be created before it can be compared.
  db->IMMessageTableCreateWithSession("20002");
  const std::string chatTable = IMMsgDBAccess::SessionTableName("20002");
  // SQLite creates sqlite_sequence by itself for AUTOINCREMENT columns, so it is left out of the
  // comparison.
  auto rows = query("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'");
  std::string notice = kCreateGroupNoticeTable;
  // SQLite writes an added column into the stored text.
  notice.insert(notice.size() - 1, ", isDiscuss integer default 0");
  const std::map<std::string, std::string> expected{
      {"userName", kCreateUserNameTable},
      {"im_groupinfo2", kCreateGroupInfoTable},
      {"im_groupnotice", notice},
      {"session", kCreateSessionTable},
      {chatTable, chatTableCreateText(chatTable)},
  };
  EXPECT_EQ(schemaOf(*rows), expected);
  // Indexes that SQLite makes for key and unique columns have no SQL text, so the condition counts
  // explicitly created ones.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 0);
}

TEST_F(ChatStoreTest, EmptyAccountKeepsTheOpenDatabaseAndAnotherAccountReplacesIt) {
  // Keeping the first database at hand allows checking below that it was really closed and not
  // just replaced.
  auto first = db->dataBase();
  db->openDatabaseWithUserName("");
  EXPECT_EQ(db->dataBase(), first);
  db->openDatabaseWithUserName("10002");
  EXPECT_NE(db->dataBase(), first);
  EXPECT_FALSE(first->isOpen());
  EXPECT_EQ(db->dataBase()->path(), userFolder("10002") + "/im_demo.db");
}

TEST_F(ChatStoreTest, FolderThatCannotBeMadeIsLoggedAndEveryOperationFails) {
  // A plain file is put where the account's folder should be, so creating the folder must fail.
  ASSERT_TRUE(foundation::files::writeAtomic(userFolder("30003"), "not a folder"));
  db->openDatabaseWithUserName("30003");
  EXPECT_TRUE(h.logs().contains("Create Database Directory Failed."));
  // After the failure the calls still return: a write answers false, a list is empty, and the sex
  // falls back to its default of 1.
  EXPECT_FALSE(db->addUserName("a", "b", 1));
  EXPECT_TRUE(db->loadAllSessions().empty());
  EXPECT_EQ(db->getUserSex("a"), 1);
}

TEST_F(ChatStoreTest, PeerNamesDefaultToNothingAndSexOne) {
  EXPECT_EQ(db->getUserName("nobody"), "");
  EXPECT_EQ(db->getUserSex("nobody"), 1);
  // An empty name is refused and writes nothing useful, while the same id with a name is accepted
  // and then found.
  EXPECT_FALSE(db->addUserName("a", "", 2));
  EXPECT_TRUE(db->addUserName("a", "Ann", 2));
  EXPECT_EQ(db->getUserName("a"), "Ann");
  EXPECT_EQ(db->getUserSex("a"), 2);
}

TEST_F(ChatStoreTest, GroupInformationKeepsNameAndFlags) {
  auto group = foundation::make<QVGroup>();
  group->initWithID("g1");
  group->setName("Hikers");
  group->setIsDiscuss(true);
  group->setIsNotice(false);
  // The null entry is skipped and not counted, so two entries give the answer 1.
  EXPECT_EQ(db->addGroupIDs({group, nullptr}), 1);
  EXPECT_EQ(db->getGroupNameOfId("g1"), "Hikers");
  EXPECT_TRUE(db->isDiscussOfGroupId("g1"));
  EXPECT_FALSE(db->isNoticeOfGroupId("g1"));
  EXPECT_TRUE(db->setIsNotice(true, "g1"));
  EXPECT_TRUE(db->isNoticeOfGroupId("g1"));
  // A group without a row is signalled and no discussion group.
  EXPECT_TRUE(db->isNoticeOfGroupId("g2"));
  EXPECT_FALSE(db->isDiscussOfGroupId("g2"));
  EXPECT_EQ(db->getGroupNameOfId("g2"), "");
}

// The name becomes part of the statement text, where it cannot be bound as a value, so anything
// but a plain table name is refused. The check on userName shows that the second statement in the
// text did not run.
TEST_F(ChatStoreTest, DeleteWithTableRefusesAnythingButAPlainName) {
  EXPECT_FALSE(db->deleteWithTable("session; DROP TABLE userName"));
  EXPECT_FALSE(db->deleteWithTable(""));
  EXPECT_TRUE(db->checkTableExist("userName"));
  EXPECT_TRUE(db->deleteWithTable("session"));
}

// An older installation's database: the group table before notices could be switched off,
// the notice table before discussion groups, and triggers of an older message layout.
TEST_F(ChatStoreTest, OlderDatabaseMovesItsGroupsAndKeepsItsNotices) {
  const std::string account = "40004";
  // The old database is written before the account is first opened, so its folder has to be made
  // by hand.
  ASSERT_TRUE(foundation::files::createDirectories(userFolder(account)));
  {
    // The inner block ends the life of this handle before the account is opened through the
    // database object.
    store::Database old(userFolder(account) + "/im_demo.db");
    ASSERT_TRUE(old.open());
    for (const char* sql : {
             "CREATE TABLE im_groupinfo (groupId TEXT NOT NULL PRIMARY KEY UNIQUE ON CONFLICT REPLACE, type "
             "INTEGER, groupname TEXT)",
             "CREATE INDEX groupinfo_info_index ON im_groupinfo(groupname)",
             "INSERT INTO im_groupinfo VALUES ('g1', 1, 'One'), ('g2', 0, 'Two''s'), ('g3', NULL, NULL)",
             "CREATE TABLE im_groupnotice(ID INTEGER PRIMARY KEY AUTOINCREMENT,groupId varchar(32),groupName "
             "varchar(32),type INTEGER,admin varchar(32),member varchar(32),nickName varchar(32), declared "
             "varchar(32), dateCreated INTEGER, isRead INTEGER, confirm INTEGER, sender varchar(32))",
             "INSERT INTO im_groupnotice(groupId, type, member, nickName, dateCreated, isRead, confirm, sender) "
             "VALUES ('g1', 4, 'm1', 'Mo', 5, 0, 0, 's1')",
             "CREATE TABLE im_thread(id INTEGER)",
             "CREATE TRIGGER delete_obsolete_im AFTER DELETE ON im_thread BEGIN SELECT 1; END",
             "CREATE TRIGGER im_update_thread_on_insert AFTER INSERT ON im_thread BEGIN SELECT 1; END",
             "CREATE TRIGGER im_update_thread_on_update AFTER UPDATE ON im_thread BEGIN SELECT 1; END",
         }) {
      // The statement is added to the failure message, since the whole list runs through this one
      // line.
      ASSERT_TRUE(old.executeUpdate(sql)) << sql;
    }
  }
  db->openDatabaseWithUserName(account);
  auto rows = query("SELECT groupId, type, groupname, isNotice FROM im_groupinfo2 ORDER BY groupId");
  // The doubled quote in the old insert is SQL spelling for one quote, so g2 is named Two's. The
  // NULL type and name of g3 read as 0 and empty text. The old table had no notice switch, and
  // moved groups start with it on.
  const struct {
    const char* id;
    int type;
    const char* name;
  } expected[] = {{"g1", 1, "One"}, {"g2", 0, "Two's"}, {"g3", 0, ""}};
  for (const auto& e : expected) {
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->stringForColumn(0), e.id);
    EXPECT_EQ(rows->intForColumn(1), e.type);
    EXPECT_EQ(rows->stringForColumn(2), e.name);
    EXPECT_EQ(rows->intForColumn(3), 1);
  }
  EXPECT_FALSE(rows->next());
  EXPECT_FALSE(db->checkTableExist("im_groupinfo"));
  // The old index and the three triggers must be gone as well, not just the old table.
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL"), 0);
  const auto notices = db->getSomeGroupMessagesCount(10);
  ASSERT_EQ(notices.size(), 1u);
  // The old row has the type 4, which has to be rebuilt as a quit notice with its member intact.
  auto quit = std::dynamic_pointer_cast<QVQuitGroupMsg>(notices[0]);
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->member(), "m1");
  // The old notice table had no discussion column; the added one has the default 0, so the old row
  // reads as false.
  EXPECT_FALSE(quit->isDiscuss());
}

// A row the new table refuses (no group id) must not be lost with the old table.
TEST_F(ChatStoreTest, OlderGroupTableStaysWhenARowCannotMove) {
  const std::string account = "50005";
  ASSERT_TRUE(foundation::files::createDirectories(userFolder(account)));
  {
    store::Database old(userFolder(account) + "/im_demo.db");
    ASSERT_TRUE(old.open());
    // This old table allows a NULL group id, which makes it possible to store a row that cannot be
    // moved.
    ASSERT_TRUE(old.executeUpdate("CREATE TABLE im_groupinfo (groupId TEXT, type INTEGER, groupname TEXT)"));
    ASSERT_TRUE(old.executeUpdate("INSERT INTO im_groupinfo VALUES ('g1', 0, 'One'), (NULL, 0, 'Lost?')"));
  }
  db->openDatabaseWithUserName(account);
  // The valid group is usable at once, although the move as a whole was not completed.
  EXPECT_EQ(db->getGroupNameOfId("g1"), "One");
  EXPECT_TRUE(db->isNoticeOfGroupId("g1"));
  EXPECT_TRUE(db->checkTableExist("im_groupinfo"));
  // Both rows are still in the old table, including g1, which can already be read through the new
  // one.
  EXPECT_EQ(count("SELECT count(*) FROM im_groupinfo"), 2);
}
