/*
 * Keeps group notices of every kind in the one table im_groupnotice and rebuilds the matching
 * notice object from each row. On the way in, addGroupMessage binds the common fields and
 * setValueDicAndGroupMsg adds five columns chosen by the object's class. On the way out,
 * groupNoticesOf passes each row to getGroupMsgWithResultSet, which has makeNoticeOfType create
 * the class for the stored type number and then fills the common fields. Both directions must
 * agree on which column carries which field. The list queries hold the store's lock until their
 * rows are read.
 */
#include <string>
#include <vector>

#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/foundation/json.h"

namespace {

// The columns every notice query reads, in this order.
constexpr const char* kNoticeColumns =
    "groupId,type,dateCreated,isRead,admin,member,declared,confirm,sender,groupName,nickName,isDiscuss";
// The values are positions in kNoticeColumns counted from 0, so kNoticeIsDiscuss is 11, the last
// of twelve. Moving a name in one list and not the other makes fields read from the wrong column.
// getGroupSessionArray spells out its own column list, which must keep this order too.
enum NoticeColumn {
  kNoticeGroupId,
  kNoticeType,
  kNoticeDateCreated,
  kNoticeIsRead,
  kNoticeAdmin,
  kNoticeMember,
  kNoticeDeclared,
  kNoticeConfirm,
  kNoticeSender,
  kNoticeGroupName,
  kNoticeNickName,
  kNoticeIsDiscuss,
};

// A field that is bound only when set.
foundation::Value noticeTextWhenSet(const std::string& text) {
  // An unset field still yields a value, a null one, so its placeholder keeps an argument and the
  // numbering does not shift.
  return text.empty() ? foundation::Value() : foundation::Value(text);
}

// A dictionary field as pretty-printed JSON; NULL when there is none.
foundation::Value noticeDictionaryText(const foundation::Value& dictionary) {
  return dictionary.is_null() ? foundation::Value() : foundation::Value(foundation::json::pretty(dictionary));
}

foundation::Value noticeDictionaryOf(const std::string& text) {
  if (text.empty()) return {};
  // Text that is not valid JSON gives a null dictionary; the notice is still returned, just
  // without it.
  return foundation::json::parse(text).value_or(foundation::Value());
}

// The kind-specific columns admin, member, declared, confirm and nickName of one notice; false
// for a kind that has none.
struct NoticeTypeColumns {
  // A column that a kind does not set keeps the default given here, so all five are bound whatever
  // the kind.
  foundation::Value admin = "", member = "", declared = "", confirm = "", nickName = "";
};

// The kind is taken from the object's class, while reading back goes by the stored messageType(),
// so the two must agree for each class. The first cast that fits wins: if one notice class derived
// from another in this chain, the derived one would have to be tested first.
bool noticeTypeColumns(const QVGroupNoticeMessage& notice, NoticeTypeColumns& c) {
  if (auto* n = dynamic_cast<const QVInviterMsg*>(&notice)) {
    c.admin = noticeTextWhenSet(n->admin());
    c.declared = noticeTextWhenSet(n->declared());
    c.confirm = n->confirm();
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVProposerMsg*>(&notice)) {
    // The proposer has no column of its own and shares member; makeNoticeOfType reads it back from
    // there.
    c.member = noticeTextWhenSet(n->proposer());
    c.declared = noticeTextWhenSet(n->declared());
    c.confirm = n->confirm();
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVJoinGroupMsg*>(&notice)) {
    c.member = noticeTextWhenSet(n->member());
    c.declared = noticeTextWhenSet(n->declared());
    // This kind has no confirm value, so a fixed 0 is stored, and makeNoticeOfType does not read
    // it back.
    c.confirm = 0;
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVQuitGroupMsg*>(&notice)) {
    c.member = noticeTextWhenSet(n->member());
    c.confirm = 0;
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVRemoveMemberMsg*>(&notice)) {
    c.member = noticeTextWhenSet(n->member());
    c.confirm = 0;
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVChangeAdminMsg*>(&notice)) {
    c.member = noticeTextWhenSet(n->member());
    c.confirm = 0;
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVReplyInviteGroupMsg*>(&notice)) {
    c.admin = noticeTextWhenSet(n->admin());
    c.member = noticeTextWhenSet(n->member());
    c.confirm = n->confirm();
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVReplyJoinGroupMsg*>(&notice)) {
    c.admin = noticeTextWhenSet(n->admin());
    c.member = noticeTextWhenSet(n->member());
    c.confirm = n->confirm();
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (auto* n = dynamic_cast<const QVModifyGroupMsg*>(&notice)) {
    c.member = noticeTextWhenSet(n->member());
    // The changed properties travel as JSON in the declared column, which other kinds use for
    // plain text. Only the stored type tells a reader which of the two it is.
    c.declared = noticeDictionaryText(n->modifyDic());
    c.confirm = 0;
  } else if (auto* n = dynamic_cast<const QVChangeMemberRoleMsg*>(&notice)) {
    // Kept like a group change, so that role changes read back too.
    c.member = noticeTextWhenSet(n->member());
    c.declared = noticeDictionaryText(n->roleDic());
    c.confirm = 0;
    c.nickName = noticeTextWhenSet(n->nickName());
  } else if (dynamic_cast<const QVDismissGroupMsg*>(&notice) == nullptr) {
    // Only a class matched by no cast ends here. A dismissal makes this last test false and
    // returns true below with all five columns at their defaults.
    return false;
  }
  return true;
}

// A notice about one member: who, and under which name.
template <class Notice>
std::shared_ptr<Notice> memberNoticeOf(const store::ResultSet& row) {
  auto notice = foundation::make<Notice>();
  notice->setMember(row.stringForColumn(kNoticeMember));
  notice->setNickName(row.stringForColumn(kNoticeNickName));
  return notice;
}

// Mirrors noticeTypeColumns: each case reads the columns its class was written to, so a new kind
// needs a branch in both. Common fields are left to getGroupMsgWithResultSet.
std::shared_ptr<QVGroupNoticeMessage> makeNoticeOfType(std::int32_t type, const store::ResultSet& row) {
  const auto text = [&row](int column) { return row.stringForColumn(column); };
  const auto confirm = row.longLongIntForColumn(kNoticeConfirm);
  switch (type) {
    case kQVGroupNoticeDismiss:
      return foundation::make<QVDismissGroupMsg>();
    case kQVGroupNoticeInvite: {
      auto n = foundation::make<QVInviterMsg>();
      n->setAdmin(text(kNoticeAdmin));
      n->setDeclared(text(kNoticeDeclared));
      n->setConfirm(confirm);
      n->setNickName(text(kNoticeNickName));
      return n;
    }
    case kQVGroupNoticePropose: {
      auto n = foundation::make<QVProposerMsg>();
      n->setProposer(text(kNoticeMember));
      n->setDeclared(text(kNoticeDeclared));
      n->setConfirm(confirm);
      n->setNickName(text(kNoticeNickName));
      return n;
    }
    case kQVGroupNoticeJoin: {
      auto n = foundation::make<QVJoinGroupMsg>();
      n->setMember(text(kNoticeMember));
      n->setDeclared(text(kNoticeDeclared));
      n->setNickName(text(kNoticeNickName));
      return n;
    }
    case kQVGroupNoticeQuit:
      return memberNoticeOf<QVQuitGroupMsg>(row);
    case kQVGroupNoticeRemoveMember:
      return memberNoticeOf<QVRemoveMemberMsg>(row);
    case kQVGroupNoticeChangeAdmin:
      return memberNoticeOf<QVChangeAdminMsg>(row);
    case kQVGroupNoticeReplyInvite: {
      auto n = foundation::make<QVReplyInviteGroupMsg>();
      n->setAdmin(text(kNoticeAdmin));
      n->setMember(text(kNoticeMember));
      n->setConfirm(confirm);
      n->setNickName(text(kNoticeNickName));
      return n;
    }
    case kQVGroupNoticeReplyJoin: {
      auto n = foundation::make<QVReplyJoinGroupMsg>();
      n->setAdmin(text(kNoticeAdmin));
      n->setMember(text(kNoticeMember));
      n->setConfirm(confirm);
      n->setNickName(text(kNoticeNickName));
      return n;
    }
    case kQVGroupNoticeModifyGroup: {
      auto n = foundation::make<QVModifyGroupMsg>();
      n->setMember(text(kNoticeMember));
      n->setModifyDic(noticeDictionaryOf(text(kNoticeDeclared)));
      return n;
    }
    case kQVGroupNoticeChangeMemberRole: {
      auto n = foundation::make<QVChangeMemberRoleMsg>();
      n->setMember(text(kNoticeMember));
      n->setNickName(text(kNoticeNickName));
      n->setRoleDic(noticeDictionaryOf(text(kNoticeDeclared)));
      return n;
    }
    default:
      // A row with an unknown type gives no object and is left out of the lists, yet the count
      // queries still include it.
      return nullptr;
  }
}

}  // namespace

// Appends five arguments named from index upwards and returns the next free number: called with 7
// it binds ":7" to ":11" and returns 12. For a class noticeTypeColumns does not know, it adds
// nothing and returns index unchanged.
int IMMsgDBAccess::setValueDicAndGroupMsg(store::NamedArguments& arguments, const QVGroupNoticeMessage& notice,
                                          int index) {
  NoticeTypeColumns columns;
  if (!noticeTypeColumns(notice, columns)) return index;
  // This order must match admin, member, declared, confirm, nickName in the INSERT, because only
  // the number ties a value to its column. The values can be moved out, as columns is local.
  for (auto* value : {&columns.admin, &columns.member, &columns.declared, &columns.confirm, &columns.nickName}) {
    arguments.emplace_back(":" + std::to_string(index++), std::move(*value));
  }
  return index;
}

bool IMMsgDBAccess::addGroupMessage(const QVGroupNoticeMessage& notice) {
  store::NamedArguments arguments{
      {":1", noticeTextWhenSet(notice.groupId())},
      {":2", foundation::Value(notice.messageType())},
      {":3", foundation::Value(getDateInt(notice.dateCreated()))},
      {":4", foundation::Value(notice.isRead() ? 1 : 0)},
      {":5", noticeTextWhenSet(notice.sender())},
      {":6", noticeTextWhenSet(notice.groupName())},
  };
  // Six common arguments and five kind columns make eleven, which is why isDiscuss is fixed at
  // ":12". Another kind column would shift that number and the placeholders of the INSERT.
  setValueDicAndGroupMsg(arguments, notice, 7);
  arguments.emplace_back(":12", foundation::Value(notice.isDiscuss() ? 1 : 0));
  // Taken only once the arguments are ready, so the lock covers just the database work. Without an
  // open database the result is false.
  auto guard = lock();
  return dataBase_ && dataBase_->executeNamedUpdate(
                          "INSERT INTO im_groupnotice(groupId,type,dateCreated,isRead,sender,groupName,admin,member,"
                          "declared,confirm,nickName,isDiscuss) VALUES (:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12)",
                          arguments);
}

int IMMsgDBAccess::addGroupMessages(const std::vector<std::shared_ptr<QVGroupNoticeMessage>>& notices) {
  // Held for the whole batch and taken again inside addGroupMessage, so lock() must allow the same
  // thread to enter twice.
  auto guard = lock();
  int stored = 0;
  for (const auto& notice : notices) {
    // A null entry or a failed insert is passed over and the loop goes on: five notices with one
    // null and one failure give 3. Nothing is rolled back here, so the result can be less than the
    // size of the input.
    if (notice && addGroupMessage(*notice)) ++stored;
  }
  return stored;
}

std::shared_ptr<QVGroupNoticeMessage> IMMsgDBAccess::getGroupMsgWithResultSet(const store::ResultSet& row) {
  // The type column comes first because it decides which class exists to receive the remaining
  // fields.
  auto notice = makeNoticeOfType(row.intForColumn(kNoticeType), row);
  if (!notice) return nullptr;
  notice->setGroupId(row.stringForColumn(kNoticeGroupId));
  notice->setDateCreated(getDateTime(row.longLongIntForColumn(kNoticeDateCreated)));
  notice->setIsRead(row.boolForColumn(kNoticeIsRead));
  notice->setSender(row.stringForColumn(kNoticeSender));
  notice->setGroupName(row.stringForColumn(kNoticeGroupName));
  notice->setIsDiscuss(row.boolForColumn(kNoticeIsDiscuss));
  return notice;
}

// Owns the result set, which is gone before the caller's guard is released, so all stepping
// through rows happens under the lock.
std::vector<std::shared_ptr<QVGroupNoticeMessage>> IMMsgDBAccess::groupNoticesOf(
    std::unique_ptr<store::ResultSet> rows) {
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> notices;
  while (rows->next()) {
    if (auto notice = getGroupMsgWithResultSet(*rows)) notices.push_back(std::move(notice));
  }
  return notices;
}

// Newest notices first, across all groups. The limit applies before rows of unknown type are
// dropped, so fewer than count can come back; SQLite takes a negative count as no limit.
std::vector<std::shared_ptr<QVGroupNoticeMessage>> IMMsgDBAccess::getSomeGroupMessagesCount(int count) {
  auto guard = lock();
  if (!dataBase_) return {};
  return groupNoticesOf(dataBase_->executeQuery(std::string("SELECT ") + kNoticeColumns +
                                                    " FROM im_groupnotice ORDER BY dateCreated DESC LIMIT ?",
                                                {foundation::Value(count)}));
}

// beforeTime is compared with the stored integer, so it must be in the unit getDateInt produces.
// The bound is inclusive: paging with the date of the oldest notice shown returns that notice
// again. Order follows insertion (ID), not the date.
std::vector<std::shared_ptr<QVGroupNoticeMessage>> IMMsgDBAccess::getSomeGroupMessagesCountOfGroup(
    int count, const std::string& groupId, std::int64_t beforeTime) {
  auto guard = lock();
  if (!dataBase_) return {};
  return groupNoticesOf(dataBase_->executeQuery(
      std::string("SELECT ") + kNoticeColumns +
          " FROM im_groupnotice WHERE groupId = ? AND dateCreated <= ? ORDER BY ID DESC LIMIT ?",
      {foundation::Value(groupId), foundation::Value(beforeTime), foundation::Value(count)}));
}

// One notice per sender, its latest: with sender a at 10 and 30 and sender b at 20, the result is
// a's notice of 30, then b's of 20. Notices without a sender are stored with NULL, which GROUP BY
// treats as one group.
std::vector<std::shared_ptr<QVGroupNoticeMessage>> IMMsgDBAccess::getGroupSessionArray() {
  auto guard = lock();
  if (!dataBase_) return {};
  // SQLite takes the bare columns of a max() aggregate from the row holding the maximum.
  return groupNoticesOf(dataBase_->executeQuery(
      "SELECT groupId,type,max(dateCreated),isRead,admin,member,declared,confirm,sender,groupName,nickName,isDiscuss "
      "FROM im_groupnotice group  by sender ORDER BY dateCreated DESC"));
}

int IMMsgDBAccess::getUnreadGroupMessageCount() {
  return getCountWithSql("SELECT count(*) FROM im_groupnotice WHERE isRead = 0");
}

int IMMsgDBAccess::getUnreadGroupMessageCountOfGroup(const std::string& groupId) {
  return getCountWithSql("SELECT count(*) FROM im_groupnotice WHERE isRead = 0 AND groupId = ?",
                         {foundation::Value(groupId)});
}

int IMMsgDBAccess::getAllGroupMessageCount() { return getCountWithSql("SELECT count(*) FROM im_groupnotice"); }

int IMMsgDBAccess::getAllGroupMessageCountOfGroup(const std::string& groupId) {
  return getCountWithSql("SELECT count(*) FROM im_groupnotice WHERE groupId = ?", {foundation::Value(groupId)});
}

// Covers every group at once; the variant below is limited to one.
bool IMMsgDBAccess::markGroupMessagesAsRead() { return runSql("UPDATE im_groupnotice SET isRead = 1"); }

bool IMMsgDBAccess::markGroupMessagesAsReadOfGroup(const std::string& groupId) {
  // The isRead=0 condition leaves rows already read untouched; the final state would be the same
  // without it.
  return runSql("UPDATE im_groupnotice SET isRead = 1 WHERE groupId = ? AND isRead=0", {foundation::Value(groupId)});
}

// Goes by group and member alone, so it sets confirm on every kind of notice that keeps this id in
// member, proposals included. Kinds whose class has no confirm ignore the value when read back.
bool IMMsgDBAccess::markGroupMessagesAsDownOfGroupAndMemberId(const std::string& groupId, const std::string& member) {
  return runSql("UPDATE im_groupnotice SET confirm=2 WHERE groupId = ? AND member=?",
                {foundation::Value(groupId), foundation::Value(member)});
}

// The admin column is filled from the notice only for invitations and the two reply kinds, so
// those are the rows an administrator's id can match.
bool IMMsgDBAccess::markGroupMessagesAsDownOfGroupAndAdminId(const std::string& groupId, const std::string& admin) {
  return runSql("UPDATE im_groupnotice SET confirm=2 WHERE groupId = ? AND admin=?",
                {foundation::Value(groupId), foundation::Value(admin)});
}

bool IMMsgDBAccess::deleteGroupMessagesOfGroup(const std::string& groupId) {
  return runSql("DELETE FROM im_groupnotice WHERE groupId = ?", {foundation::Value(groupId)});
}

// Another name for the same deletion, so a change to how the table is emptied belongs in
// deleteAllGroupNotice.
bool IMMsgDBAccess::clearGroupMessageTable() { return deleteAllGroupNotice(); }

bool IMMsgDBAccess::deleteAllGroupNotice() { return deleteWithTable("im_groupnotice"); }
