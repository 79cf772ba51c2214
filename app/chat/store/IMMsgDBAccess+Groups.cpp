/*
 * Stores groups in the im_groupinfo2 table and answers questions about one group by its id. Writes
 * go through runSql, which takes the lock and tests for a database, while the readers do both
 * themselves. An unknown group gets a fixed answer instead of an error.
 */
#include <string>
#include <vector>

#include "app/chat/store/IMMsgDBAccess.h"

bool IMMsgDBAccess::addGroupID(const QVGroup& group) {
  // The discussion flag goes into the type column.
  return runSql("INSERT INTO im_groupinfo2(groupId,groupname,isNotice,type) VALUES (?,?,?,?)",
                {foundation::Value(group.groupId()), foundation::Value(group.name()),
                 foundation::Value(group.isNotice() ? 1 : 0), foundation::Value(group.isDiscuss() ? 1 : 0)});
}

int IMMsgDBAccess::addGroupIDs(const std::vector<std::shared_ptr<QVGroup>>& groups) {
  // Held over the whole batch so that no other thread's call comes between two rows. runSql takes
  // it again, so the lock must allow re-entry.
  auto guard = lock();
  int stored = 0;
  for (const auto& group : groups) {
    if (group && addGroupID(*group)) ++stored;
  }
  return stored;
}

std::string IMMsgDBAccess::getGroupNameOfId(const std::string& groupId) {
  auto guard = lock();
  if (!dataBase_) return {};
  auto rows =
      dataBase_->executeQuery("SELECT groupname FROM im_groupinfo2 WHERE groupId=?", {foundation::Value(groupId)});
  return rows->next() ? rows->stringForColumn(0) : std::string();
}

bool IMMsgDBAccess::isDiscussOfGroupId(const std::string& groupId) {
  auto guard = lock();
  if (!dataBase_) return false;
  auto rows = dataBase_->executeQuery("SELECT type FROM im_groupinfo2 WHERE groupId=?", {foundation::Value(groupId)});
  return rows->next() && rows->longLongIntForColumn(0) != 0;
}

// Without a database or a row for the group the answer is true, the opposite of
// isDiscussOfGroupId.
bool IMMsgDBAccess::isNoticeOfGroupId(const std::string& groupId) {
  auto guard = lock();
  if (!dataBase_) return true;
  auto rows =
      dataBase_->executeQuery("SELECT isNotice FROM im_groupinfo2 WHERE groupId=?", {foundation::Value(groupId)});
  return !rows->next() || rows->longLongIntForColumn(0) != 0;
}

// Changes existing rows only; an unknown group does not gain a row.
bool IMMsgDBAccess::setIsNotice(bool isNotice, const std::string& groupId) {
  return runSql("UPDATE im_groupinfo2 SET isNotice=? WHERE groupId=?",
                {foundation::Value(isNotice ? 1 : 0), foundation::Value(groupId)});
}
