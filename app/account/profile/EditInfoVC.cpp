/*
 * Edits one text and saves it in one of three modes: a house name when houseMD_ is set, else the
 * signature or a single-line profile field, by strTitle_. loadView builds both editors in the same
 * place and viewDidLoad hides one; upDateInfo later reads that visibility to know which profile
 * text to take. Title, value and house must therefore be set before the view loads. Each save
 * checks the trimmed text, posts it, and on success notifies observers and leaves through
 * btnLeftClicked after a short delay.
 */
#include "app/account/profile/EditInfoVC.h"

#include "app/account/profile/ProfileUpdate.h"
#include "app/shell/categories/InputLimit.h"
// Only the record's inline accessors are used: the house library, which builds on this one,
// need not be linked.
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr const char* kSignaturePlaceholder = "写点什么介绍一下自己吧";
constexpr double kEditorTop = 74;
constexpr double kPlaceholderFont = 13;
// The toasts' durations.
constexpr double kEmojiToast = 0.6;
constexpr double kTooLongToast = 0.5;
constexpr double kShortToast = 0.4;

// An empty result makes saveProfileField add no field for that title.
std::string parameterKeyOf(const std::string& title) {
  if (title == kNicknameTitle) return "nick_name";
  if (title == kSignatureTitle) return "signature";
  return {};
}

}  // namespace

void EditInfoVC::loadView() {
  ui::ViewController::loadView();
  const double width = ui::Screen::main().bounds().width();
  fieldContainer_ = foundation::make<ui::View>(ui::Rect{0, kEditorTop, width, 44});
  fieldContainer_->setBackgroundColor(ui::Color::white());
  textfield_ = foundation::make<ui::TextField>(ui::Rect{15, 0, width - 30, 44});
  textfield_->setFont(ui::Font::system(15));
  fieldContainer_->addSubview(textfield_);
  view()->addSubview(fieldContainer_);

  textContainer_ = foundation::make<ui::View>(ui::Rect{0, kEditorTop, width, 160});
  textContainer_->setBackgroundColor(ui::Color::white());
  textView_ = foundation::make<ui::TextView>(ui::Rect{10, 5, width - 20, 125});
  textView_->setFont(ui::Font::system(kPlaceholderFont));
  textContainer_->addSubview(textView_);
  labelPlaceHolder_ = foundation::make<ui::Label>(ui::Rect{});
  labelPlaceHolder_->setText(kSignaturePlaceholder);
  labelPlaceHolder_->setFont(ui::Font::system(kPlaceholderFont));
  labelPlaceHolder_->setTextColor(ui::Color::hex("b6b6b6"));
  labelPlaceHolder_->setNumberOfLines(0);
  textContainer_->addSubview(labelPlaceHolder_);
  labelLimit_ = foundation::make<ui::Label>(ui::Rect{width - 80, 132, 70, 20});
  labelLimit_->setFont(ui::Font::system(12));
  labelLimit_->setTextAlignment(ui::TextAlignment::Right);
  labelLimit_->setTextColor(ui::Color::hex("b6b6b6"));
  textContainer_->addSubview(labelLimit_);
  view()->addSubview(textContainer_);
}

void EditInfoVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  textView_->setDelegate(weakSelf<EditInfoVC>());
  textView_->setTextContainerInset({2, 0, 0, 2});
  textView_->setContentInset({});
  setNavStaus(1, "编辑信息", true);
  changeTitle(strTitle_);
  addItemWithTitle<EditInfoVC>("保存", "", &EditInfoVC::btnRightClicked, false);

  fieldContainer_->setHidden(strTitle_ == kSignatureTitle);
  textContainer_->setHidden(!fieldContainer_->isHidden());
  const double width = ui::Screen::main().bounds().width();
  labelPlaceHolder_->setFrame(
      {15, 10, width - 60, AppGeneral::sizeAutoline(labelPlaceHolder_->text(), kPlaceholderFont, width - 60)});

  textfield_->setPlaceholder("请输入" + strTitle_);
  if (!strValue_.empty()) textfield_->setText(strValue_);
  // Has to follow the general set-up, whose text, title and placeholder it overwrites.
  if (houseMD_) {
    textfield_->setText(houseMD_->houseName());
    changeTitle("设置公寓名称");
    textfield_->setPlaceholder("请输入公寓名称");
  }

  // The signature editor always starts from the stored signature.
  textView_->setText(UserModel::sharedInstance()->signature());
  // Placeholder and counter are brought in line with the stored text here, before the first edit
  // event.
  labelPlaceHolder_->setHidden(!textView_->text().empty());
  showCount(AppGeneral::lenghtWithString(textView_->text()));
}

void EditInfoVC::showCount(std::int64_t units) {
  // Two units make one counted character: 7 shows 3 and 400 shows 200. Anything above stays at
  // 200, which matters while an uncommitted composition runs past the limit.
  const std::int64_t shown = units <= kSignatureUnits + 1 ? units / 2 : kSignatureUnits / 2;
  labelLimit_->setText(foundation::format("%d/200", static_cast<int>(shown)));
}

bool EditInfoVC::shouldChangeText(ui::TextView& view, foundation::text::Range range, const std::string& replacement) {
  // Deletions pass unchecked, so a text that is already too long can still be shortened.
  if (replacement.empty()) return true;
  return InputLimit{kSignatureUnits}.allows(view.text(), range, replacement);
}

void EditInfoVC::didChange(ui::TextView& view) {
  labelPlaceHolder_->setHidden(!view.text().empty());
  const std::int64_t units = AppGeneral::lenghtWithString(view.text());
  if (units > kSignatureUnits) {
    const bool chinese = view.inputLanguage() == kChineseInputLanguage;
    // Marked text is unfinished Chinese input, and replacing the text now would break it off. The
    // cut is left to a change that comes once the characters are committed.
    if (!chinese || !view.hasMarkedText()) {
      view.setText(InputLimit{kSignatureUnits}.cut(view.text(), chinese));
    }
  }
  // units still holds the count from before a cut, but the cap in showCount turns 405 into 200 all
  // the same.
  showCount(units);
}

void EditInfoVC::didBeginEditing(ui::TextView& view) { labelPlaceHolder_->setHidden(!view.text().empty()); }

void EditInfoVC::didEndEditing(ui::TextView& view) { labelPlaceHolder_->setHidden(!view.text().empty()); }

void EditInfoVC::upDateInfo() {
  // The house is asked first, so in that mode strTitle_ has no say in what is saved.
  if (houseMD_) {
    saveHouseName(foundation::text::trim(textfield_->text()));
    return;
  }
  const bool signature = fieldContainer_->isHidden();
  saveProfileField(foundation::text::trim(signature ? textView_->text() : textfield_->text()));
}

void EditInfoVC::saveHouseName(const std::string& name) {
  // The checks run on the trimmed name and stop at the first that fails, before a request is made.
  if (AppGeneral::stringContainsEmoji(name)) {
    AppGeneral::showMessage("昵称含有表情符号，请重新输入", kEmojiToast);
    return;
  }
  if (name.empty()) {
    AppGeneral::showMessage("请设置公寓名称", kShortToast);
    return;
  }
  // An ideograph counts 2, so six of them fill the 12 units and a seventh, making 14, is refused.
  if (AppGeneral::lenghtWithString(name) > kHouseNameUnits) {
    AppGeneral::showMessage("昵称过长，限制12字符之内", kTooLongToast);
    return;
  }
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<EditInfoVC> weak = weakSelf<EditInfoVC>();
  NetWorkConnect::manager()->postDataWith(
      Value{{"name", name}, {"house_id", houseMD_->houseID()}}, kHouseNamePath, [weak](const Value& reply, const auto&) {
        if (replyResult(reply) != kResultSuccess) return;
        AppGeneral::showMessage("设置成功", kShortToast);
        // houseMD_ is left unchanged here; the notification is what spreads the news of the
        // changed name.
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHouseDetail);
        if (auto self = weak.lock()) self->backLater();
      });
}

void EditInfoVC::saveProfileField(const std::string& text) {
  Value parameters = profile_update::paramsWith(Value::object());
  if (const std::string key = parameterKeyOf(strTitle_); !key.empty()) parameters[key] = text;
  // Only the nickname is measured here: 12 ideographs make 24 units and pass, 13 make 26 and do
  // not. The signature is held to its limit while it is typed.
  if (strTitle_ == kNicknameTitle && AppGeneral::lenghtWithString(text) > kNicknameUnits) {
    AppGeneral::showMessage("昵称过长，限制24个字符以内", kTooLongToast);
    return;
  }
  // Text of nothing but spaces is empty after the trim, so it is refused and the stored value
  // stays.
  if (text.empty()) {
    AppGeneral::showMessage("请输入" + strTitle_, kShortToast);
    return;
  }
  std::weak_ptr<EditInfoVC> weak = weakSelf<EditInfoVC>();
  profile_update::post(*view(), parameters, [weak](const Value& reply) {
    auto user = UserModel::modelObjectWithDictionary(reply);
    if (resultCode(user->result()) != kResultSuccess) return;
    // Comes before the notification so that observers reading the shared user see the new values.
    UserModel::reloadWithModel(*user);
    AppGeneral::showMessage("编辑成功", kShortToast);
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    if (auto self = weak.lock()) self->backLater();
  });
}

void EditInfoVC::backLater() {
  std::weak_ptr<EditInfoVC> weak = weakSelf<EditInfoVC>();
  // The weak pointer covers a screen that was closed by hand during the 0.3 second wait.
  dispatch::Queue::main().after(kBackDelay, [weak] {
    if (auto self = weak.lock()) self->btnLeftClicked();
  });
}

void EditInfoVC::btnLeftClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    // Matching by class name needs no include of that screen.
    if (screen && std::string_view(screen->className()) == "MoreViewController") {
      navigation->popToViewController(screen.get(), true);
      // The pop changes the stack being walked, so the loop must not go on.
      return;
    }
  }
  navigation->popViewController(true);
}
