#include "app/shell/AppGeneral.h"

#include "app/shell/links/AccountLink.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"

namespace {

using foundation::Value;

// What the home list gets from a successful online report: keep the sex filter, drop the
// type filter.
constexpr const char* kKeepSexFilter = "4";
// "online_kind" of the reports made here; the call screens also send 2 during a call.
constexpr int kOnlineKindIdle = 1;

Value stateReport(const char* state, std::int64_t kind) {
  return Value{
      {"state", state}, {"online_kind", kind}, {"push_opened", AppGeneral::sharedInstance()->isClosePush() ? 0 : 1}};
}

}  // namespace

void AppGeneral::LogOut() {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.remove(kLoginStateKey);
  defaults.remove(kLoginThirdPlatformKey);
  defaults.synchronize();
  ChatLink::current()->logOut();
  auto self = sharedInstance();
  self->closeTimer();
  self->setUpAppdelegateRootCtrl(true);
}

void AppGeneral::loginWithPhone(const std::string& phone, const std::string& pwd) {
  Value parameters{{"mobile", phone}, {"pwd", pwd}};
  if (const std::string& token = sharedInstance()->token(); !token.empty()) parameters["token"] = token;
  NetWorkConnect::manager()->postDataWith(parameters, kLoginPath, [](const Value& reply, const auto&) {
    if (replyResult(reply) == kResultSuccess) UserModel::SaveLogIN(true);
  });
}

void AppGeneral::showEmergency() {
  auto self = sharedInstance();
  if (!self->alertEmergency_) {
    self->alertEmergency_ = foundation::make<ui::AlertView>(
        "提示", "您的账号已经被禁用", std::weak_ptr<ui::AlertViewDelegate>(), "我知道了", std::vector<std::string>{});
  }
  if (!self->alertEmergency_->isVisible()) self->alertEmergency_->show();
}

void AppGeneral::toEditPersonInfo() {
  auto tabs = rootTabBar();
  if (!tabs) return;
  if (!UserModel::logInState()) {
    LogOut();
    userOffline();
    return;
  }
  const auto sex = static_cast<std::int64_t>(UserModel::sharedInstance()->sex());
  auto form = AccountLink::current()->profileCompletionForm(sex);
  auto presenter = tabs->selectedViewController();
  if (!form || !presenter) return;
  presenter->presentViewController(foundation::make<ui::NavigationController>(std::move(form)), true);
}

void AppGeneral::userOnline() {
  if (!foundation::UserDefaults::standard().boolFor(kLoginStateKey)) {
    closeTimer();
    return;
  }
  NetWorkConnect::manager()->postDataWith(
      stateReport("1", kOnlineKindIdle), kOnlineStatePath, [](const Value& reply, const auto&) {
        if (replyResult(reply) != kResultSuccess) return;
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHomeList, kKeepSexFilter);
      });
}

void AppGeneral::userOnlineKind(std::int64_t kind, NetWorkConnect::Result result) {
  result_ = std::move(result);
  ++onlineKindReports_;
  std::weak_ptr<AppGeneral> weak = weakSelf<AppGeneral>();
  NetWorkConnect::manager()->postDataWith(stateReport("1", kind), kOnlineStatePath,
                                          [weak](const Value& reply, const std::optional<net::Error>& error) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            // The completion given last answers, also for an earlier
                                            // report; once no report waits it goes, and with it the
                                            // screen it holds.
                                            NetWorkConnect::Result completion = self->result_;
                                            if (--self->onlineKindReports_ == 0) self->result_ = nullptr;
                                            if (completion) completion(reply, error);
                                          });
}

void AppGeneral::userOffline() {
  NetWorkConnect::manager()->postDataWith(stateReport("0", kOnlineKindIdle), kOnlineStatePath, nullptr);
}

void AppGeneral::reStartTimer() {
  closeTimer();
  if (!foundation::UserDefaults::standard().boolFor(kLoginStateKey)) return;
  std::weak_ptr<AppGeneral> weak = weakSelf<AppGeneral>();
  timer_ = foundation::Timer::scheduled(kOnlineReportInterval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->userOnline();
  });
}

void AppGeneral::closeTimer() { foundation::stopTimer(timer_); }
