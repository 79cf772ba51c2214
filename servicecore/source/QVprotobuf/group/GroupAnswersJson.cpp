/*
 * Turns group answers into callback JSON by means of field tables. A table row names a key, the
 * presence test and the getter, and the shared helpers apply a table to a record or to the entries
 * of a list. Detail and card answers print their object directly, while list answers pass theirs
 * to entriesJson, which may give no text. Each root object stays owned by its JsonPtr during the
 * call; the helpers only borrow the pointer.
 */
#include "servicecore/source/QVprotobuf/group/GroupAnswersJson.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

namespace qvproto {
namespace {

using Detail = GetGroupDetailRespInner;
// Row order is key order, so moving a row changes the output. The discussion flag has no row
// because the tables skip absent fields, whereas that key is written regardless.
constexpr JsonField<Detail> kGroupDetailFields[] = {
    {"createdate", &Detail::has_createdate, &Detail::createdate},
    {"declared", &Detail::has_declared, &Detail::declared},
    {"name", &Detail::has_name, &Detail::name},
    {"owner", &Detail::has_owner, &Detail::owner},
    {"type", &Detail::has_type, &Detail::type},
    {"province", &Detail::has_province, &Detail::province},
    {"city", &Detail::has_city, &Detail::city},
    // Any bytes may stand here, a zero byte included.
    {"remark", &Detail::has_remark, &Detail::remark, JsonForm::kBase64},
    {"scope", &Detail::has_scope, &Detail::scope},
    {"numbers", &Detail::has_numbers, &Detail::numbers},
    {"isNotice", &Detail::has_isnotice, &Detail::isnotice},
    {"apple", &Detail::has_apple, &Detail::apple},
    {"permission", &Detail::has_permission, &Detail::permission},
};

using OwnGroup = GroupSimpleInfo;
// Keep the presence test and the getter of a row on the same field. The presence tests share one
// signature, so a mixed-up pair still compiles and then drops a present value or writes a default
// for an absent one.
constexpr JsonField<OwnGroup> kOwnGroupFields[] = {
    {"groupId", &OwnGroup::has_groupid, &OwnGroup::groupid},
    {"name", &OwnGroup::has_name, &OwnGroup::name},
    {"owner", &OwnGroup::has_owner, &OwnGroup::owner},
    {"permission", &OwnGroup::has_permission, &OwnGroup::permission},
    {"isNotice", &OwnGroup::has_isnotice, &OwnGroup::isnotice},
    {"scope", &OwnGroup::has_scope, &OwnGroup::scope},
    {"numbers", &OwnGroup::has_numbers, &OwnGroup::numbers},
    {"createdate", &OwnGroup::has_createdate, &OwnGroup::createdate},
};

using FoundGroup = GroupSearchInfo;
// Member pointers belong to one message class, so this table cannot share rows with
// kOwnGroupFields even where the keys agree.
constexpr JsonField<FoundGroup> kFoundGroupFields[] = {
    {"groupId", &FoundGroup::has_groupid, &FoundGroup::groupid},
    {"name", &FoundGroup::has_name, &FoundGroup::name},
    {"owner", &FoundGroup::has_owner, &FoundGroup::owner},
    {"permission", &FoundGroup::has_permission, &FoundGroup::permission},
    {"declared", &FoundGroup::has_declared, &FoundGroup::declared},
    {"scope", &FoundGroup::has_scope, &FoundGroup::scope},
    {"numbers", &FoundGroup::has_numbers, &FoundGroup::numbers},
};

using Member = GroupMemberInner;
// Applied to one entry at a time; the group id is not part of an entry and is written once on the
// root by groupMembersJson.
constexpr JsonField<Member> kGroupMemberFields[] = {
    {"nickName", &Member::has_nickname, &Member::nickname},
    {"member", &Member::has_member, &Member::member},
    {"speakState", &Member::has_speakstate, &Member::speakstate},
    {"role", &Member::has_role, &Member::role},
    {"sex", &Member::has_sex, &Member::sex},
};

using Card = QueryGroupMemberCardRespInner;
// The remark has no Base64 form here, unlike the one in the group detail. The key "groupid" is all
// lower case, while the group lists write "groupId".
constexpr JsonField<Card> kMemberCardFields[] = {
    {"display", &Card::has_display, &Card::display},
    {"groupid", &Card::has_groupid, &Card::groupid},
    {"mail", &Card::has_mail, &Card::mail},
    {"member", &Card::has_member, &Card::member},
    {"phone", &Card::has_phone, &Card::phone},
    {"remark", &Card::has_remark, &Card::remark},
    {"speakState", &Card::has_speakstate, &Card::speakstate},
    {"role", &Card::has_role, &Card::role},
    {"sex", &Card::has_sex, &Card::sex},
};

// Folds every case but one into false: a present 1 gives true, while a present 0, a present 2 and
// an absent field give false.
void addDiscussionFlag(cJSON* object, bool present, uint32_t value) {
  addBool(object, "isDiscuss", present && value == 1);
}

}  // namespace

std::string groupDetailJson(const GetGroupDetailRespInner& record) {
  JsonPtr root = makeJsonObject();
  addPresentFields(root.get(), record, kGroupDetailFields);
  // Called after the table so that the flag comes last in the object.
  addDiscussionFlag(root.get(), record.has_isdiscuss(), record.isdiscuss());
  return printJson(root.get());
}

std::optional<std::string> ownGroupsJson(const GetOwnerGroupsRespInner& record) {
  JsonPtr root = makeJsonObject();
  // The callback receives the object of the single entry, so the flag lands beside that group's
  // fields and not on the root.
  return entriesJson(root.get(), "groups", record.groups(), kOwnGroupFields, [](cJSON* object, const OwnGroup& group) {
    addDiscussionFlag(object, group.has_isdiscuss(), group.isdiscuss());
  });
}

std::optional<std::string> searchGroupsJson(const SearchGroupsRespInner& record) {
  JsonPtr root = makeJsonObject();
  return entriesJson(root.get(), "groups", record.groups(), kFoundGroupFields);
}

std::optional<std::string> groupMembersJson(const GetGroupMembersRespInner& record) {
  JsonPtr root = makeJsonObject();
  // Added before the list so that it precedes "members". With no members the whole result is
  // empty, and the group id is dropped with it.
  if (record.has_groupid()) {
    addText(root.get(), "groupid", record.groupid());
  }
  return entriesJson(root.get(), "members", record.members(), kGroupMemberFields);
}

// With no field present the table adds nothing, and the result is still an object, just an empty
// one.
std::string memberCardJson(const QueryGroupMemberCardRespInner& record) {
  JsonPtr root = makeJsonObject();
  addPresentFields(root.get(), record, kMemberCardFields);
  return printJson(root.get());
}

}  // namespace qvproto
