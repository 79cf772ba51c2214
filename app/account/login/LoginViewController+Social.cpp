// The quick login with a QQ or WeChat account: the panel under the login form, the outside
// login, WeChat's user-information query, the login at the application server and the sex
// choice of a new account. The outside tokens go only where the requests need them, never to
// the log.

#include <algorithm>
#include <typeinfo>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/AppSettings.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/share.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr double kPanelHeight = 100;
// Measured from the bottom of the screen up to the panel's top: with a height of 100, the panel
// leaves 30 points free below it unless the form pushes it lower.
constexpr double kPanelRaise = 130;
constexpr double kPanelGapBelowForget = 10;
constexpr double kQuickButtonSide = 60;
constexpr double kQuickButtonGap = 40;
constexpr double kQuickButtonTop = 30;
constexpr double kQuickLabelWidth = 80;
// "regist_sex" when the outside account tells no sex.
constexpr const char* kNoSexGiven = "0";

}  // namespace

// Adds the panel only if QQ or WeChat is installed, with a button for each that is. It must run
// after the form is laid out, because it needs scrollow_ and reads where btnForget_ ends. The
// typeid test matches this exact class, so a derived screen returns at once.
void LoginViewController::addQuickLoginPanel() {
  // Registration is a login screen too, but offers no quick login.
  if (typeid(*this) != typeid(LoginViewController) || !scrollow_) return;
  const bool qq = AppGeneral::sharedInstance()->isInstallQQ();
  const bool weChat = services::SocialLogin::shared().isInstalled(services::SocialApp::WeChat);
  if (!qq && !weChat) return;

  const ui::Rect screen = ui::Screen::main().bounds();
  const double width = screen.width();
  double y = screen.height() - kPanelRaise;
  // The link ends at 394, so the panel starts no higher than 404. A 480-point screen gives 480 -
  // 130 = 350 and the panel moves down to 404; a 568-point screen gives 438, which stands.
  if (btnForget_) y = std::max(y, btnForget_->frame().maxY() + kPanelGapBelowForget);
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, y, width, kPanelHeight});

  auto line = foundation::make<ui::ImageView>(ui::Rect{0, 10, width, 1});
  line->setImage(ui::Image::named("icon_line"));
  viewBottom_->addSubview(line);
  auto label = foundation::make<ui::Label>(ui::Rect{(width - kQuickLabelWidth) / 2, 0, kQuickLabelWidth, 20});
  label->setText("快速登录");
  label->setFont(ui::Font::system(15));
  label->setTextColor(ui::Color::hex("808080"));
  // The label lies across the middle of the line; being white and added later, it hides the part
  // behind the words.
  label->setBackgroundColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  viewBottom_->addSubview(label);

  const auto target = weakSelf<LoginViewController>();
  // Captures the locals by reference, so it must not be kept beyond this method.
  auto quickButton = [&](double x, const char* image, void (LoginViewController::*action)()) {
    auto button = foundation::make<ui::Button>(ui::Rect{x, kQuickButtonTop, kQuickButtonSide, kQuickButtonSide});
    button->setImage(ui::Image::named(image));
    button->setAccessibilityIdentifier(image);
    button->addTarget(target, action, ui::ControlEvent::TouchUpInside);
    viewBottom_->addSubview(button);
  };
  // On a 320-point width a pair starts at (320 - 120 - 40) / 2 = 80, with the second button at 80
  // + 60 + 40 = 180; a lone button is centred at 130.
  const double pairLeft = (width - 2 * kQuickButtonSide - kQuickButtonGap) / 2;
  const double single = (width - kQuickButtonSide) / 2;
  if (qq) quickButton(weChat ? pairLeft : single, "qqlogin", &LoginViewController::btnQQClicked);
  if (weChat) {
    quickButton(qq ? pairLeft + kQuickButtonSide + kQuickButtonGap : single, "weixinlogin",
                &LoginViewController::btnWXClicked);
  }
  scrollow_->addSubview(viewBottom_);
  // Replaces the size set by buildForm. The content is at least 10 points taller than the screen,
  // which leaves something to scroll; on the 480-point screen the panel's end at 504 wins over
  // 490.
  scrollow_->setContentSize({width, std::max(screen.height() + 10, viewBottom_->frame().maxY())});
}

void LoginViewController::btnWXClicked() {
  // The outside login answers later, perhaps when the screen is gone, so the callback holds it
  // weakly and then does nothing.
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  services::SocialLogin::shared().login(services::SocialApp::WeChat,
                                        [weak](int code, const services::SocialAccount& account) {
                                          auto self = weak.lock();
                                          if (!self || code != services::kSocialSucceeded) return;
                                          // Stored before the query, because the query's handler
                                          // takes the open id from here and pushThirdProfileForm
                                          // hands the whole account on.
                                          self->snsAccount_ = account;
                                          self->getWxInfoWithToken(account.accessToken, account.openId);
                                        });
}

// The second step of the WeChat login: the token and open id just received are used to ask for the
// union id and the sex. Those two come from the answer, while the open id sent on to the
// application server is the one stored at the first step.
void LoginViewController::getWxInfoWithToken(const std::string& token, const std::string& openId) {
  const std::string address = AppSettings::current()->services.weChatApiHost + kWXUserInfoPath + "?";
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  NetWorkConnect::manager()->WXLoginaWith(
      Value{{"access_token", token}, {"openid", openId}}, address,
      [weak](const Value& answer, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self || error) return;
        const std::string answeredOpenId = foundation::textOf(foundation::get(answer, "openid"));
        // An openid that is empty or "0" names no user, so the login ends here without a request
        // to the application server.
        if (answeredOpenId.empty() || answeredOpenId == "0") return;
        self->WXRegisterWithUnionID(foundation::textOf(foundation::get(answer, "unionid")), self->snsAccount_.openId,
                                    foundation::textOf(foundation::get(answer, "sex")));
      });
}

void LoginViewController::btnQQClicked() {
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  // QQ's answer code is not looked at: an account without a user id is no login.
  services::SocialLogin::shared().login(services::SocialApp::QQ, [weak](int, const services::SocialAccount& account) {
    auto self = weak.lock();
    if (!self) return;
    self->snsAccount_ = account;
    if (account.userId.empty()) return;
    // QQ needs no second query: the user id serves as the union id. As no sex is known yet, the
    // alert asks for it if the server wants a profile and its reply has sex 0.
    self->QQRegisterWithUnionID(account.userId, account.accessToken, kNoSexGiven);
  });
}

void LoginViewController::WXRegisterWithUnionID(const std::string& unionId, const std::string& openId,
                                                const std::string& sex) {
  postSocialLogin(kWXLoginPath, Value{{"open_id", openId}, {"union_id", unionId}, {"regist_sex", sex}});
}

// The application server takes QQ's access token as the open id.
void LoginViewController::QQRegisterWithUnionID(const std::string& unionId, const std::string& openId,
                                                const std::string& sex) {
  postSocialLogin(kQQLoginPath, Value{{"open_id", openId}, {"union_id", unionId}, {"regist_sex", sex}});
}

// Takes the parameters by value because it adds the token, if there is one, and the position to
// them. The activity indicator started here is stopped by onSocialLoginReply.
void LoginViewController::postSocialLogin(const char* path, Value parameters) {
  HYActivityIndicator::startActivityAnimation(*view());
  if (const std::string& token = AppGeneral::sharedInstance()->token(); !token.empty()) parameters["token"] = token;
  putLocation(parameters);
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  NetWorkConnect::manager()->postDataWith(parameters, path,
                                          [weak](const Value& reply, const std::optional<net::Error>& error) {
                                            if (auto self = weak.lock()) self->onSocialLoginReply(reply, error.has_value());
                                          });
}

// One communication login, as after a mobile login: a second one would only start over the
// connection the first is making.
void LoginViewController::onSocialLoginReply(const Value& reply, bool failed) {
  // Holds the screen until this method returns, since finishLogin can close it and so drop other
  // references to it.
  auto keepAlive = self<LoginViewController>();
  // Comes before the result is examined, so that each early return below leaves the indicator
  // stopped.
  HYActivityIndicator::stopActivityAnimation();
  if (failed) {
    CyHudView::showMessage(kLoginTimeoutText);
    return;
  }
  const auto result = replyResult(reply);
  // The account is accepted but its profile must be filled in first, so nothing is saved as logged
  // in on this path. A sex other than 0 in the reply opens the form directly; 0 means that the
  // user has to choose, and clickedButton then opens it.
  if (result == kResultProfileIncomplete) {
    const auto sex = foundation::longLongValue(foundation::get(reply, "sex"));
    if (sex != 0) {
      pushThirdProfileForm(sex);
      return;
    }
    // The alert is made once and kept, since clickedButton recognises it by its address. The
    // visibility test keeps a second reply from showing it twice.
    if (!alertSex_) {
      alertSex_ = foundation::make<ui::AlertView>("", kChooseSexText, weakSelf<LoginViewController>(), "男",
                                                  std::vector<std::string>{"女"});
    }
    if (!alertSex_->isVisible()) alertSex_->show();
    return;
  }
  if (result != kResultSuccess) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  auto& defaults = foundation::UserDefaults::standard();
  UserModel::SaveLogIN(true);
  // Set before synchronize so that the mark of an outside login is written out with it.
  defaults.set(kLoginThirdPlatformKey, true);
  defaults.synchronize();
  finishLogin(reply);
}

void LoginViewController::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (&alert != alertSex_.get()) return;
  // Goes by the button's title rather than its index: "女" gives 2 and the other button gives 1.
  pushThirdProfileForm(alert.buttonTitle(buttonIndex) == "女" ? 2 : 1);
}

// Reached with the sex from the server's reply or from the alert. Without a navigation controller
// there is nowhere to push the form, and the call does nothing.
void LoginViewController::pushThirdProfileForm(std::int64_t sex) {
  auto navigation = navigationController();
  if (!navigation) return;
  auto form = foundation::make<EditPersonInfoVC>();
  // The form gets its account, sex and outside-login mark before the push, so they are in place
  // when its view loads.
  form->setSnsAccount(snsAccount_);
  form->setSex(sex);
  form->setIsThird(true);
  navigation->pushViewController(form, true);
}
