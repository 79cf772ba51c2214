/*
 * Runs the cash withdrawal screen, which has two panels and shows one: the withdrawal form for a
 * user with a payout account, the binding form for one without. loadLayout() builds both, and
 * setViewsState() picks one from the shared UserModel, on loading and again after a binding. A
 * chosen amount passes through showCost() into the cost label, from which btnSureClicked() reads
 * the cost back before it posts. The handlers of both requests act only on a success result.
 */
#include "app/economy/GetMoneyVC.h"

#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kCashRowHeight = 45;
constexpr double kCashBackDelay = 0.3;
constexpr double kCashToastSeconds = 0.4;

double cashScreenWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Label> cashLabel(ui::Rect frame, std::string text, ui::TextAlignment alignment) {
  auto label = foundation::make<ui::Label>(frame);
  label->setText(std::move(text));
  label->setFont(ui::Font::system(15));
  label->setTextColor(ui::Color::hex("3c3f41"));
  label->setTextAlignment(alignment);
  return label;
}

// A white row of the panel with its title on the left.
std::shared_ptr<ui::View> cashRow(double y, const std::string& title) {
  auto row = foundation::make<ui::View>(ui::Rect{0, y, cashScreenWidth(), kCashRowHeight});
  row->setBackgroundColor(ui::Color::white());
  row->addSubview(cashLabel({15, 0, 100, kCashRowHeight}, title, ui::TextAlignment::Left));
  return row;
}

std::shared_ptr<ui::Button> cashButton(ui::Rect frame, const std::string& title) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->setBackgroundColor(ui::Color::hex("fe4a7a"));
  return button;
}

}  // namespace

std::int64_t GetMoneyVC::pointsFor(const std::string& amount) {
  // "100元" gives 100 and so 2000 points. A result of 0 is what showCost() takes as no cost to
  // show.
  return foundation::longLongValue(foundation::Value(amount)) * kPointsPerYuan;
}

void GetMoneyVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "提现", true);
  // Must come before the steps below: setViewsState() uses the views without a null check.
  loadLayout();
  if (auto bind = btnBund()) {
    // loadLayout() made the button 40 high, so the radius is 20 and its ends become half circles.
    bind->layer().setCornerRadius(bind->frame().height() / 2);
    bind->setClipsToBounds(true);
  }
  setViewsState();
  // The screen owns the sheet, and the sheet gets only a weak reference back as its delegate, so
  // the two do not keep each other alive.
  actionSheet_ = foundation::make<ui::ActionSheet>(
      "", weakSelf<GetMoneyVC>(), "取消", "", std::vector<std::string>{"30元", "50元", "100元", "200元", "500元"});
  if (!strGetMoney_.empty()) {
    // A preset amount such as "50 元" loses its spaces and becomes "50元", the same form as the
    // sheet's titles, and shows a cost of 1000 points.
    const std::string amount = foundation::text::replaceAll(strGetMoney_, " ", "");
    fieldMoney()->setText(amount);
    showCost(amount);
  }
}

void GetMoneyVC::loadLayout() {
  const double width = cashScreenWidth();
  auto own = foundation::make<ui::View>();
  auto accountRow = cashRow(0, "支付宝账号");
  auto account = cashLabel({width - 215, 0, 200, kCashRowHeight}, "", ui::TextAlignment::Right);
  accountRow->addSubview(account);
  auto amountRow = cashRow(kCashRowHeight, "提现金额");
  auto amount = foundation::make<ui::TextField>(ui::Rect{width - 195, 0, 180, kCashRowHeight});
  amount->setPlaceholder("请选择提现金额");
  // The field only displays the choice; with touches off, no amount can be typed into it.
  amount->setUserInteractionEnabled(false);
  amountRow->addSubview(amount);
  // The whole row opens the amount picker.
  auto picker = foundation::make<ui::Button>(ui::Rect{0, 0, width, kCashRowHeight});
  picker->setAccessibilityIdentifier("amount");
  picker->addTarget(weakSelf<GetMoneyVC>(), &GetMoneyVC::btnClicked, ui::ControlEvent::TouchUpInside);
  // Added after the field, so it lies on top and takes the touches of the whole row.
  amountRow->addSubview(picker);
  auto pointsRow = cashRow(2 * kCashRowHeight, "所需积分");
  auto points = cashLabel({width - 195, 0, 180, kCashRowHeight}, "", ui::TextAlignment::Right);
  pointsRow->addSubview(points);
  // The empty frame is a start value; setViewsState() gives the button its place.
  auto sure = cashButton({}, "提现");
  sure->addTarget(weakSelf<GetMoneyVC>(), &GetMoneyVC::btnSureClicked, ui::ControlEvent::TouchUpInside);
  for (const auto& view : {accountRow, amountRow, pointsRow}) own->addSubview(view);
  own->addSubview(sure);

  auto none = foundation::make<ui::View>();
  auto field = foundation::make<ui::TextField>(ui::Rect{15, 40, width - 30, kCashRowHeight});
  field->setPlaceholder("请输入绑定的支付宝账号");
  field->setBackgroundColor(ui::Color::white());
  none->addSubview(field);
  auto bind = cashButton({40, 130, width - 80, 40}, "绑定");
  bind->addTarget(weakSelf<GetMoneyVC>(), &GetMoneyVC::btnBundClicked, ui::ControlEvent::TouchUpInside);
  none->addSubview(bind);

  // From here the view tree owns the panels and all they contain. The members below are weak and
  // would expire at the end of this method without it.
  view()->addSubview(own);
  view()->addSubview(none);
  viewOwnAccount_ = own;
  viewNone_ = none;
  labelACount_ = account;
  fieldMoney_ = amount;
  labelMoney_ = points;
  btnSure_ = sure;
  fieldAccount_ = field;
  btnBund_ = bind;
}

void GetMoneyVC::setViewsState() {
  const double width = cashScreenWidth();
  const std::string account = UserModel::sharedInstance()->alipayAccont();
  isOwn_ = !account.empty();
  auto own = viewOwnAccount();
  auto none = viewNone();
  // Exactly one panel is visible. Only that one is given a frame below; the other gets its frame
  // when its turn comes.
  own->setHidden(!isOwn_);
  none->setHidden(isOwn_);
  (isOwn_ ? own : none)->setFrame({0, 84, width, isOwn_ ? 280.0 : 180.0});
  btnBund()->setFrame({40, 130, width - 80, 40});
  labelACount()->setText(account);
  // Cleared first because showCost() writes nothing for a cost of 0, and an older cost would
  // otherwise stay on screen.
  labelMoney()->setText("");
  showCost(fieldMoney()->text());
  fieldMoney()->setFrame({width - 195, 0, 180, kCashRowHeight});
  labelACount()->setFrame({width - 215, 0, 200, kCashRowHeight});
  labelMoney()->setFrame({width - 195, 0, 180, kCashRowHeight});
  // Centred: at a width of 320 the button starts at x 30 and leaves 30 on the right.
  btnSure()->setFrame({(width - 260) * 0.5, 180, 260, 40});
}

void GetMoneyVC::showCost(const std::string& amount) {
  const std::int64_t points = pointsFor(amount);
  if (points != 0) labelMoney()->setText(foundation::format("%ld积分", static_cast<long>(points)));
}

void GetMoneyVC::btnClicked() {
  // The same sheet serves every tap, so it is taken down before it is shown again.
  actionSheet_->hide();
  actionSheet_->showInView(*view());
}

void GetMoneyVC::clickedButton(ui::ActionSheet& sheet, int buttonIndex) {
  // Cancelling keeps the amount chosen earlier.
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  const std::string amount = sheet.buttonTitle(buttonIndex);
  if (amount.empty()) return;
  fieldMoney()->setText(amount);
  showCost(amount);
}

void GetMoneyVC::btnSureClicked(ui::Button&) {
  const std::string amount = fieldMoney()->text();
  if (amount.empty()) {
    AppGeneral::showMessage("请选择提现金额", kCashToastSeconds);
    return;
  }
  // Reads the number back from the label, "2000积分" giving 2000, so the text showCost() writes has
  // to begin with the number.
  const auto cost = foundation::longLongValue(foundation::Value(labelMoney()->text()));
  // A balance equal to the cost is enough: 2000 points pay for "100元".
  if (static_cast<double>(cost) > UserModel::sharedInstance()->moneyIntegral()) {
    AppGeneral::showMessage("当前积分不足，请选择其他金额", kCashToastSeconds);
    return;
  }
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<GetMoneyVC> weak = weakSelf<GetMoneyVC>();
  // The unit is stripped, so "100元" is sent as the text "100".
  NetWorkConnect::manager()->postDataWith({{"amount", foundation::text::replaceAll(amount, "元", "")}}, kWithdrawPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onWithdraw(reply);
                                          });
}

void GetMoneyVC::onWithdraw(const foundation::Value& reply) {
  // On any other result the screen stays open with the chosen amount in place.
  if (replyResult(reply) != kResultSuccess) return;
  // The alert has no delegate: dismissing it triggers nothing here, and the way back is
  // goBackLater().
  foundation::make<ui::AlertView>("提示", replyMessage(reply),
                                  std::weak_ptr<ui::AlertViewDelegate>(), "我知道了", std::vector<std::string>{})
      ->show();
  // The balance in UserModel is not reduced here; the post only tells observers that the user's
  // data should be fetched.
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  goBackLater();
}

void GetMoneyVC::btnBundClicked(ui::Button&) {
  const std::string account = fieldAccount()->text();
  if (account.empty()) {
    AppGeneral::showMessage("请输入绑定的支付宝账号", kCashToastSeconds);
    return;
  }
  // Checked after the empty case, so that an empty field gets its own message.
  if (!AppGeneral::isValidAlipay(account)) {
    AppGeneral::showMessage("请输入有效的支付宝账号", kCashToastSeconds);
    return;
  }
  bundAccount();
}

void GetMoneyVC::bundAccount() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The callback carries this copy, so onBind() stores the account that was sent even if the field
  // is edited meanwhile.
  const std::string account = fieldAccount()->text();
  std::weak_ptr<GetMoneyVC> weak = weakSelf<GetMoneyVC>();
  NetWorkConnect::manager()->postDataWith({{"alipay", account}}, kBindPath,
                                          [weak, account](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onBind(account, reply);
                                          });
}

void GetMoneyVC::onBind(const std::string& account, const foundation::Value& reply) {
  if (replyResult(reply) != kResultSuccess) return;
  AppGeneral::showMessage("绑定成功", kCashToastSeconds);
  auto user = UserModel::sharedInstance();
  // Stored before setViewsState() runs, since that method reads the account from the shared user;
  // in the reverse order the binding form would stay.
  user->setAlipayAccont(account);
  UserModel::reloadWithModel(*user);
  if (isBunding_) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    goBackLater();
    return;
  }
  setViewsState();
}

void GetMoneyVC::goBackLater() {
  std::weak_ptr<GetMoneyVC> weak = weakSelf<GetMoneyVC>();
  // The user may leave within the 0.3 seconds; if the screen is gone by then, nothing happens.
  dispatch::Queue::main().after(kCashBackDelay, [weak] {
    if (auto screen = weak.lock()) screen->btnLeftClicked();
  });
}
