// The profile and presence side of LoopbackCommService.
#include <cstdint>
#include <mutex>
#include <string>

#include "servicecore/source/QVprotobuf/login/GetUserState.pb.h"
#include "servicecore/source/QVprotobuf/login/GetUserStateResp.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfo.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoResp.pb.h"
#include "servicecore/source/QVprotobuf/login/QueryPersonInfo.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"

namespace loopback {
namespace {

constexpr uint32_t kSetPersonInfoRequest = 23;
constexpr uint32_t kGetPersonInfoRequest = 24;
constexpr uint32_t kGetUserStateRequest = 71;
constexpr uint32_t kProfileAnswerOk = 200;
constexpr uint32_t kUserOnline = 1;
constexpr uint32_t kUserOffline = 0;

}  // namespace

void LoopbackCommService::installProfileHandlers() {
  service_.on(kSetPersonInfoRequest, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onSetPersonInfo(link, request);
  }));
  service_.on(kGetPersonInfoRequest, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onGetPersonInfo(link, request);
  }));
  service_.on(kGetUserStateRequest, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onGetUserState(link, request);
  }));
}

bool LoopbackCommService::takeFromAccount(LoopbackLink& link, const MsgLiteInner& request,
                                          google::protobuf::MessageLite& record, std::string& account) const {
  if (!decode(request, record)) {
    link.reply(request, kUndecodableCode);
    return false;
  }
  account = accountOn(link.id());
  if (account.empty()) link.reply(request, kNotLoggedInCode);
  return !account.empty();
}

void LoopbackCommService::onSetPersonInfo(LoopbackLink& link, const MsgLiteInner& request) {
  PersonInfoInner record;
  std::string account;
  if (!takeFromAccount(link, request, record, account)) return;
  PersonInfoRespInner answer;
  {
    std::lock_guard guard(lock_);
    PersonInfoRespInner& profile = profiles_[account];
    // Only the fields the request carries change.
    if (record.has_nickname()) profile.set_nickname(record.nickname());
    if (record.has_sex()) profile.set_sex(record.sex());
    if (record.has_birth()) profile.set_birth(record.birth());
    if (record.has_sign()) profile.set_sign(record.sign());
    profile.set_version(profile.version() + 1);
    answer.set_version(profile.version());
  }
  link.reply(request, kProfileAnswerOk, &answer);
}

void LoopbackCommService::onGetPersonInfo(LoopbackLink& link, const MsgLiteInner& request) {
  QueryPersonInfoInner record;
  std::string account;
  if (!takeFromAccount(link, request, record, account)) return;
  PersonInfoRespInner answer;
  {
    std::lock_guard guard(lock_);
    const auto found = profiles_.find(record.useracc());
    if (found != profiles_.end()) answer = found->second;
  }
  link.reply(request, kProfileAnswerOk, &answer);
}

void LoopbackCommService::onGetUserState(LoopbackLink& link, const MsgLiteInner& request) {
  GetUserStateInner record;
  std::string account;
  if (!takeFromAccount(link, request, record, account)) return;
  GetMultiUserStateRespInner answer;
  {
    std::lock_guard guard(lock_);
    for (const std::string& asked : record.useracc()) {
      GetUserStateRespInner* user = answer.add_users();
      user->set_useracc(asked);
      user->set_state(accountLinks_.count(asked) ? kUserOnline : kUserOffline);
    }
  }
  link.reply(request, kProfileAnswerOk, &answer);
}

}  // namespace loopback
