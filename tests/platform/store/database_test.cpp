#include "platform/store/database.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <string>

using foundation::Value;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velqo-store-XXXXXX").native();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    db_ = std::make_unique<store::Database>(dir_ + "/test.db");
    ASSERT_TRUE(db_->open());
    ASSERT_TRUE(db_->executeUpdate("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n INTEGER, f REAL, b BLOB)"));
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::unique_ptr<store::Database> db_;
};

TEST_F(DatabaseTest, BoundTextKeepsEveryByteAndNeverBecomesSql) {
  const std::string hostile = std::string("a'b\"c%--; DROP TABLE t;\0tail", 29);
  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(name) VALUES (?)", {Value(hostile)}));
  auto rows = db_->executeQuery("SELECT name FROM t WHERE name = ?", {Value(hostile)});
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->stringForColumn(0), hostile);
  EXPECT_FALSE(rows->next());
  EXPECT_TRUE(db_->tableExists("T"));
}

TEST_F(DatabaseTest, NamedParametersBindByNameAndUnboundOnesStayNull) {
  ASSERT_TRUE(db_->executeNamedUpdate("INSERT INTO t(name, n, f) VALUES (:1, :2, :3)",
                                 store::NamedArguments{{":2", Value(7)}, {":1", Value("x")}}));
  auto rows = db_->executeQuery("SELECT name, n, f FROM t");
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->stringForColumn("NAME"), "x");
  EXPECT_EQ(rows->intForColumn("n"), 7);
  EXPECT_TRUE(rows->columnIsNull(2));
}

TEST_F(DatabaseTest, NullAndMissingColumnsReadAsZeroFalseAndEmpty) {
  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(name, n) VALUES (?, ?)", {Value(), Value()}));
  auto rows = db_->executeQuery("SELECT name, n FROM t");
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->stringForColumn(0), "");
  EXPECT_EQ(rows->longLongIntForColumn(1), 0);
  EXPECT_FALSE(rows->boolForColumn(1));
  EXPECT_EQ(rows->intForColumn("nothere"), 0);
  EXPECT_EQ(rows->stringForColumn(9), "");
}

TEST_F(DatabaseTest, SixtyFourBitNumbersStayExact) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max() - 1;
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(n, name) VALUES (?, ?)", {Value(big), Value(huge)}));
  auto rows = db_->executeQuery("SELECT n, name FROM t");
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->longLongIntForColumn(0), big);
  EXPECT_EQ(rows->stringForColumn(1), "18446744073709551615");
}

TEST_F(DatabaseTest, WrongArgumentCountAndBadSqlFailWithoutRows) {
  EXPECT_FALSE(db_->executeUpdate("INSERT INTO t(name) VALUES (?)", {}));
  EXPECT_FALSE(db_->executeUpdate("INSERT INTO nowhere VALUES (1)"));
  EXPECT_FALSE(db_->executeQuery("SELECT * FROM nowhere")->next());
}

TEST_F(DatabaseTest, SeveralResultSetsOpenAtOnceAndUpdatesBetweenRows) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(n) VALUES (?)", {Value(i)}));
  auto outer = db_->executeQuery("SELECT id FROM t ORDER BY id");
  int seen = 0;
  while (outer->next()) {
    auto inner = db_->executeQuery("SELECT count(*) FROM t");
    ASSERT_TRUE(inner->next());
    EXPECT_EQ(inner->intForColumn(0), 3);
    EXPECT_TRUE(db_->executeUpdate("UPDATE t SET name = 'seen' WHERE id = ?", {Value(outer->longLongIntForColumn(0))}));
    ++seen;
  }
  EXPECT_EQ(seen, 3);
}

TEST_F(DatabaseTest, ColumnsAreFoundCaseInsensitively) {
  EXPECT_TRUE(db_->columnExists("NAME", "t"));
  EXPECT_FALSE(db_->columnExists("isDiscuss", "t"));
  EXPECT_FALSE(db_->columnExists("name", "missing"));
}

TEST_F(DatabaseTest, ClosedDatabaseAnswersFalseAndResultSetsOutliveIt) {
  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(n) VALUES (1)"));
  auto rows = db_->executeQuery("SELECT n FROM t");
  db_->close();
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->intForColumn(0), 1);
  EXPECT_FALSE(db_->executeUpdate("INSERT INTO t(n) VALUES (2)"));
  EXPECT_FALSE(db_->executeQuery("SELECT n FROM t")->next());
  EXPECT_FALSE(db_->tableExists("t"));
}

TEST_F(DatabaseTest, QuotedIdentifiersNameTablesAndNeverEndEarly) {
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"t", "\"t\""},
      {"", "\"\""},
      {"a\"b", "\"a\"\"b\""},
      {"t\"; DROP TABLE t; --", "\"t\"\"; DROP TABLE t; --\""},
  };
  for (const auto& c : cases) EXPECT_EQ(store::quotedIdentifier(c.name), c.quoted) << c.name;

  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(n) VALUES (1)"));
  EXPECT_FALSE(db_->executeUpdate("DELETE FROM " + store::quotedIdentifier("t; DROP TABLE t")));
  EXPECT_TRUE(db_->tableExists("t"));
  EXPECT_TRUE(db_->executeUpdate("DELETE FROM " + store::quotedIdentifier("t")));
  EXPECT_FALSE(db_->executeQuery("SELECT n FROM t")->next());
}

TEST_F(DatabaseTest, PreparedUpdateBindsByPositionAndForgetsItsValuesAfterEachRun) {
  auto insert = db_->preparedUpdate("INSERT INTO t(name, n, f) VALUES (?, ?, ?)");
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(db_->preparedUpdate("INSERT INTO t(name, n, f) VALUES (?, ?, ?)"), insert) << "one statement per text";
  const std::string withNul("a\0b", 3);
  ASSERT_TRUE(insert->bindText(1, withNul).bindInteger(2, -7).bindNull(3).run());
  ASSERT_TRUE(insert->bindTextOrNull(1, "").run());
  // The same text through executeUpdate shares the statement and finds it fresh.
  ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(name, n, f) VALUES (?, ?, ?)", {Value("x"), Value(1), Value(2.5)}));

  auto rows = db_->executeQuery("SELECT name, n, f FROM t ORDER BY id");
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->stringForColumn(0), withNul);
  EXPECT_EQ(rows->longLongIntForColumn(1), -7);
  EXPECT_TRUE(rows->columnIsNull(2));
  ASSERT_TRUE(rows->next());
  EXPECT_TRUE(rows->columnIsNull(0)) << "an empty text binds NULL";
  EXPECT_TRUE(rows->columnIsNull(1)) << "the last run's -7 is forgotten";
  ASSERT_TRUE(rows->next());
  EXPECT_EQ(rows->stringForColumn(0), "x");
  EXPECT_FALSE(rows->next());
}

TEST_F(DatabaseTest, PreparedUpdateFailsOnBadBindsAndOnceItsDatabaseClosed) {
  EXPECT_EQ(db_->preparedUpdate("INSERT INTO nowhere VALUES (?)"), nullptr);
  auto insert = db_->preparedUpdate("INSERT INTO t(n) VALUES (?)");
  ASSERT_NE(insert, nullptr);
  EXPECT_FALSE(insert->bindInteger(2, 1).run()) << "no second parameter";
  EXPECT_TRUE(insert->bindInteger(1, 1).run()) << "a failed run leaves nothing behind";
  db_->close();
  EXPECT_FALSE(insert->bindInteger(1, 2).run());
  ASSERT_TRUE(db_->open());
  auto count = db_->executeQuery("SELECT count(*) FROM t");
  ASSERT_TRUE(count->next());
  EXPECT_EQ(count->intForColumn(0), 1);
}

// A query's statement is kept for its text once its rows are read: the same text open twice
// at once still gives each set its own rows, and a set read again starts from its own values.
TEST_F(DatabaseTest, AQueryRunAgainGetsItsOwnValuesAndRows) {
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(db_->executeUpdate("INSERT INTO t(n) VALUES (?)", {Value(i)}));
  const std::string select = "SELECT n FROM t WHERE n >= ? ORDER BY n";
  auto first = db_->executeQuery(select, {Value(2)});
  auto second = db_->executeQuery(select, {Value(1)});
  ASSERT_TRUE(first->next());
  ASSERT_TRUE(second->next());
  EXPECT_EQ(first->intForColumn(0), 2);
  EXPECT_EQ(second->intForColumn(0), 1);
  first->close();
  second->close();
  for (const int from : {3, 1, 4}) {
    auto rows = db_->executeQuery(select, {Value(from)});
    int seen = 0;
    while (rows->next()) EXPECT_EQ(rows->intForColumn(0), from + seen++);
    EXPECT_EQ(seen, std::max(0, 4 - from)) << from;
  }
  EXPECT_FALSE(db_->executeQuery(select, {})->next()) << "a missing value is refused, not taken from before";
}
