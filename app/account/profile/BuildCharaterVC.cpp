/*
 * Fetches the character types for one sex, lays them out as centred rows of word buttons and
 * passes on the one picked. viewDidLoad starts the requests, and the reply to getTypes ends in
 * setTitles, which rebuilds the buttons and the list their tags index into. btnSelect_ and
 * figureType_ hold the current choice, made by the preselection or by a tap. Saving needs both and
 * either posts a profile update or only a notification; success leads to a delayed goBack.
 */
#include "app/account/profile/BuildCharaterVC.h"

#include "app/account/profile/ProfileUpdate.h"
#include "app/account/profile/WordButton.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/FigureMD.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr double kCharacterContainerHeight = 40;

// Hands the chosen type to the profile form and the self centre.
void postCharacterFlags(const FigureTypes& chosen) {
  foundation::NotificationCenter::defaultCenter().post(
      kNotificationGetUserFlags, Value{{"user_type_text", chosen.title()}, {"user_type_id", chosen.typesIdentifier()}});
}

}  // namespace

void BuildCharaterVC::loadView() {
  ui::ViewController::loadView();
  const double width = ui::Screen::main().bounds().width();
  btnSave_ = foundation::make<ui::Button>(ui::Rect{35, kContainerTop + kCharacterContainerHeight + 25, width - 70, 49});
  btnSave_->setTitle("保存");
  btnSave_->setBackgroundColor(ui::Color::hex("fe4a7a"));
  btnSave_->addTarget(weakSelf<BuildCharaterVC>(), &BuildCharaterVC::btnSaveClicked, ui::ControlEvent::TouchUpInside);
  view()->addSubview(btnSave_);
}

void BuildCharaterVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kCharacterTypeTitle, true);
  view()->setBackgroundColor(ui::Color::white());
  if (isNeedGetInfo_) getInfo();
  getTypes();
}

void BuildCharaterVC::getInfo() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The callback captures nothing of the screen, so a reply that comes after the screen is gone
  // still refreshes the shared user.
  NetWorkConnect::manager()->postDataWith(Value(), kMyInfoPath, [](const Value& reply, const auto&) {
    auto user = UserModel::modelObjectWithDictionary(reply);
    if (resultCode(user->result()) == kResultSuccess) UserModel::reloadWithModel(*user);
  });
}

void BuildCharaterVC::getTypes() {
  HYActivityIndicator::startActivityAnimation(*view());
  const std::string sex =
      sex_.empty() ? foundation::format("%ld", static_cast<long>(UserModel::sharedInstance()->sex())) : sex_;
  std::weak_ptr<BuildCharaterVC> weak = weakSelf<BuildCharaterVC>();
  NetWorkConnect::manager()->postDataWith(Value{{"sex", sex}}, kCharacterTypesPath, [weak](const Value& reply, const auto&) {
    auto self = weak.lock();
    if (!self) return;
    auto figures = FigureMD::modelObjectWithDictionary(reply);
    // The emptiness check has to precede front(), which is undefined on an empty container; only
    // the first item's types are shown.
    if (resultCode(figures->result()) != kResultSuccess || figures->items().empty()) return;
    self->setTitles(figures->items().front()->types());
  });
}

void BuildCharaterVC::setTitles(const std::vector<std::shared_ptr<FigureTypes>>& types) {
  const double width = ui::Screen::main().bounds().width();
  const double limit = width - 40;
  if (viewCharater_) viewCharater_->removeFromSuperview();
  viewCharater_ = foundation::make<ui::View>(ui::Rect{0, kContainerTop, width, kCharacterContainerHeight});
  view()->addSubview(viewCharater_);
  arrayTitle_ = types;
  // The old buttons left with their container, so the old choice is dropped too; until a new one
  // is made, a save is refused.
  btnSelect_ = nullptr;
  figureType_ = nullptr;

  double x = 0;
  double rowY = kFirstRowTop;
  std::shared_ptr<ui::View> row;
  const auto newRow = [&] {
    row = foundation::make<ui::View>(ui::Rect{0, rowY, width, word_button::kHeight});
    // Counted before the row is added, so the rows get 1000, 1001 and so on.
    row->setTag(kFirstRowTag + static_cast<int>(viewCharater_->subviews().size()));
    viewCharater_->addSubview(row);
  };
  newRow();
  for (std::size_t i = 0; i < types.size(); ++i) {
    const std::string& title = types[i]->title();
    const double w = AppGeneral::getTextWidth(title, word_button::kFontSize) + kButtonPadding;
    // On a 375 wide screen the limit is 335. Buttons 48 wide start at 0, 58, 116, 174 and 232; a
    // sixth would end at 290 + 48 = 338 and so opens a new row.
    if (x + w > limit) {
      rowY += kRowStep;
      x = 0;
      newRow();
    }
    auto button = buttonWithFrame({x, 0, w, word_button::kHeight}, title);
    button->setTag(kFirstButtonTag + static_cast<int>(i));
    row->addSubview(button);
    // The row is as wide as its buttons and stands in the middle of the screen.
    const double rowWidth = button->frame().maxX();
    // Recomputed after each button, so the last one in the row settles it: five buttons of 48 end
    // at 280, and the row starts at (375 - 280) / 2 = 47.5.
    row->setFrame({(width - rowWidth) / 2, rowY, rowWidth, word_button::kHeight});
    x += w + kButtonGap;
    if (title == strFigureLabel_) {
      // When several titles equal the label, the last one wins and the earlier highlight is taken
      // back.
      if (btnSelect_) word_button::setSelected(*btnSelect_, false);
      word_button::setSelected(*button, true);
      btnSelect_ = button;
      figureType_ = types[i];
    }
  }
  ui::Rect container = viewCharater_->frame();
  // One row gives 12 + 40 = 52, two give 61 + 40 = 101. The save button follows 25 below, at 160 +
  // 52 + 25 = 237 for one row.
  container.size.height = rowY + kCharacterContainerHeight;
  viewCharater_->setFrame(container);
  btnSave_->setFrame({35, container.maxY() + 25, width - 70, 49});
}

std::shared_ptr<ui::Button> BuildCharaterVC::buttonWithFrame(ui::Rect frame, const std::string& text) {
  auto button = word_button::make(frame, text);
  button->addTarget(weakSelf<BuildCharaterVC>(), &BuildCharaterVC::buttonClicked, ui::ControlEvent::TouchUpInside);
  return button;
}

void BuildCharaterVC::buttonClicked(ui::Button& sender) {
  if (btnSelect_) word_button::setSelected(*btnSelect_, false);
  word_button::setSelected(sender, true);
  btnSelect_ = sender.self<ui::Button>();
  // Tags run from 100 in list order, so tag 103 means entry 3. A tag below 100 turns into a huge
  // unsigned index and fails the bounds check.
  const auto index = static_cast<std::size_t>(sender.tag() - kFirstButtonTag);
  if (index < arrayTitle_.size()) figureType_ = arrayTitle_[index];
}

void BuildCharaterVC::btnSaveClicked() {
  AppGeneral::resetButton(btnSave_);
  if (!btnSelect_ || btnSelect_->title().empty() || !figureType_) {
    AppGeneral::showMessage(kCharacterTypeTitle, kToastSeconds);
    return;
  }
  if (!isUpdate_) {
    saveChoice();
    return;
  }
  postCharacterFlags(*figureType_);
  std::weak_ptr<BuildCharaterVC> weak = weakSelf<BuildCharaterVC>();
  dispatch::Queue::main().after(kBackDelay, [weak] {
    if (auto self = weak.lock()) self->goBack();
  });
}

void BuildCharaterVC::saveChoice() {
  // Holding the record itself keeps the announced type equal to the sent one even if another
  // button is tapped before the reply.
  const auto chosen = figureType_;
  const Value parameters = profile_update::paramsWith(
      Value{{"user_type_text", chosen->title()}, {"user_type_id", chosen->typesIdentifier()}});
  std::weak_ptr<BuildCharaterVC> weak = weakSelf<BuildCharaterVC>();
  profile_update::post(*view(), parameters, [weak, chosen](const Value& reply) {
    auto user = UserModel::modelObjectWithDictionary(reply);
    if (resultCode(user->result()) != kResultSuccess) return;
    // The shared user is updated before the notifications go out, so observers that read it find
    // the new values.
    UserModel::reloadWithModel(*user);
    AppGeneral::showMessage("编辑成功", kToastSeconds);
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    postCharacterFlags(*chosen);
    dispatch::Queue::main().after(kBackDelay, [weak] {
      if (auto screen = weak.lock()) screen->goBack();
    });
  });
}
