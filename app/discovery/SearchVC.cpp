#include "app/discovery/SearchVC.h"

#include <algorithm>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/FigureMD.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/PersonScreen.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kSearchBarTop = 64;
constexpr double kSearchBarHeight = 50;
constexpr double kSexBarHeight = 60;
constexpr double kGridRowHeight = 37;
constexpr double kGridRowStep = 49;
constexpr double kGridFirstRowY = 90;
constexpr double kGridBorderWidth = 1.2;
const char* const kGridBorderColor = "3c3f41";

ui::Size searchScreenSize() { return ui::Screen::main().bounds().size; }

bool ownSexIsMan() { return UserModel::sharedInstance()->sex() == 1; }

void setGridBorder(ui::Button& button, ui::Color color) {
  ViewAddLayer::addborderColor(button, color, kGridBorderWidth, button.frame().height() / 2);
}

}  // namespace

// The screen's layout: the id field and the search button in a bar under the navigation bar,
// the type grid below it, and the three sex buttons in a bar at the bottom, over the grid.
void SearchVC::loadView() {
  ui::ViewController::loadView();
  const auto [width, height] = searchScreenSize();
  const auto& root = view();

  scroView_ = foundation::make<ui::ScrollView>(
      ui::Rect{0, kSearchBarTop + kSearchBarHeight, width, height - kSearchBarTop - kSearchBarHeight});
  root->addSubview(scroView_);

  viewSecond_ = foundation::make<ui::View>();
  viewSecond_->setBackgroundColor(ui::Color::white());
  fieldID_ = foundation::make<ui::TextField>(ui::Rect{15, 7, width - 105, 36});
  fieldID_->setPlaceholder("请输入用户ID");
  fieldID_->setKeyboardType(ui::KeyboardType::NumberPad);
  viewSecond_->addSubview(fieldID_);
  btnSearch_ = foundation::make<ui::Button>(ui::Rect{width - 80, 7, 65, 36});
  btnSearch_->setTitle("搜索");
  btnSearch_->setTitleColor(ui::Color::white());
  btnSearch_->setBackgroundColor(ui::Color::hex("fe4a7a"));
  btnSearch_->addTarget(weakSelf<SearchVC>(), &SearchVC::btnSearchClicked, ui::ControlEvent::TouchUpInside);
  viewSecond_->addSubview(btnSearch_);
  root->addSubview(viewSecond_);

  viewFirst_ = foundation::make<ui::View>(ui::Rect{0, height - kSexBarHeight, width, kSexBarHeight});
  viewFirst_->setBackgroundColor(ui::Color::white());
  const double third = width / 3;
  btnGirl_ = sexButton({0, 10, third, 40}, "女生", kTagGirl);
  btnMan_ = sexButton({third, 10, third, 40}, "男生", kTagMan);
  btnAll_ = sexButton({2 * third, 10, third, 40}, "全部", kTagAll);
  root->addSubview(viewFirst_);
}

std::shared_ptr<ui::Button> SearchVC::sexButton(ui::Rect frame, const std::string& title, int tag) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::hex(kGridBorderColor));
  button->setTag(tag);
  button->addTarget(weakSelf<SearchVC>(), &SearchVC::btnSexClicked, ui::ControlEvent::TouchUpInside);
  viewFirst_->addSubview(button);
  return button;
}

void SearchVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "搜索", false);
  addItemWithTitle<SearchVC>("取消", "", &SearchVC::btnLeftClicked, true);
  view()->setBackgroundColor(ui::Color::white());
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<SearchVC>(), &SearchVC::tapClicked);
  scroView_->addGestureRecognizer(tap);

  viewSecond_->setFrame({0, kSearchBarTop, searchScreenSize().width, kSearchBarHeight});
  btnMan_->setHidden(false);
  btnGirl_->setHidden(false);
  auto insets = scroView_->contentInset();
  insets.bottom = btnMan_->superview()->frame().height();
  scroView_->setContentInset(insets);
  ViewAddLayer::addlayerRadius(*btnSearch_, 8.8);
  getUserType();
}

void SearchVC::getUserType() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<SearchVC> weak = weakSelf<SearchVC>();
  NetWorkConnect::manager()->postDataWith({{"sex", ownSexIsMan() ? "2" : "1"}}, kCharacterTypesPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            auto screen = weak.lock();
                                            if (!screen) return;
                                            const auto model = FigureMD::modelObjectWithDictionary(reply);
                                            if (resultCode(model->result()) == kResultSuccess && !model->items().empty())
                                              screen->setTitles(model->items().front()->types());
                                          });
}

void SearchVC::setTitles(const std::vector<std::shared_ptr<FigureTypes>>& types) {
  const double width = searchScreenSize().width;
  titileFont_ = 16;
  auto all = foundation::make<FigureTypes>();
  all->setTypesIdentifier("all");
  all->setTitle("全部");
  arrayTitle_.clear();
  arrayTitle_.push_back(all);
  arrayTitle_.insert(arrayTitle_.end(), types.begin(), types.end());
  limitWidth_ = width - 40;

  auto line = foundation::make<ui::ImageView>(ui::Rect{25, 39.66, width - 50, 0.68});
  line->setImage(ui::Image::named("icon_line_pink"));
  scroView_->addSubview(line);
  auto heading = foundation::make<ui::Label>(ui::Rect{(width - 200) / 2, 0, 200, 80});
  heading->setFont(ui::Font::system(18));
  heading->setTextAlignment(ui::TextAlignment::Center);
  heading->setBackgroundColor(ui::Color::white());
  heading->setTextColor(ui::Color::hex("fe4a7a"));
  heading->setText(ownSexIsMan() ? "选择您喜欢的女孩类型" : "选择您喜欢的男孩类型");
  scroView_->addSubview(heading);

  int rowTag = kFirstRowTag;
  double x = 0;
  for (std::size_t i = 0; i < arrayTitle_.size(); ++i) {
    const auto& entry = arrayTitle_[i];
    const double buttonWidth = AppGeneral::getTextWidth(entry->title(), titileFont_) + 18;
    if (limitWidth_ < x + buttonWidth) {
      ++rowTag;
      x = 0;
    }
    auto row = scroView_->viewWithTag(rowTag);
    if (!row) {
      row = foundation::make<ui::View>(
          ui::Rect{20, kGridFirstRowY + kGridRowStep * (rowTag - kFirstRowTag), width, kGridRowHeight});
      row->setTag(rowTag);
      row->setBackgroundColor(ui::Color::clear());
      scroView_->addSubview(row);
    }
    auto button = buttonWithFrame({x, 0, buttonWidth, kGridRowHeight}, entry->title());
    button->setTag(kFirstButtonTag + static_cast<int>(i));
    row->addSubview(button);
    const double right = button->frame().maxX();
    ui::Rect rowFrame = row->frame();
    rowFrame.origin.x = (width - right) / 2;
    rowFrame.size.width = right;
    row->setFrame(rowFrame);
    scroView_->setContentSize({width, std::max(rowFrame.maxY() + 10, scroView_->frame().height())});
    if (strFigureLabel_ == entry->title()) {
      btnSelect_ = button;
      button->setSelected(true);
      setGridBorder(*button, ui::Color::clear());
      figureType_ = entry;
    }
    x += buttonWidth + 10;
  }
}

std::shared_ptr<ui::Button> SearchVC::buttonWithFrame(ui::Rect frame, const std::string& text) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(text);
  button->addTarget(weakSelf<SearchVC>(), &SearchVC::buttonClicked, ui::ControlEvent::TouchUpInside);
  setGridBorder(*button, ui::Color::hex(kGridBorderColor));
  button->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  button->setTitleColor(ui::Color::hex(kGridBorderColor));
  button->titleLabel().setFont(ui::Font::system(titileFont_));
  button->setBackgroundImage(ui::Image::named("hong"), ui::ControlState::Selected);
  button->setBackgroundImage(ui::Image::named("write"));
  return button;
}

void SearchVC::buttonClicked(ui::Button& button) {
  if (btnSelect_) {
    btnSelect_->setSelected(false);
    setGridBorder(*btnSelect_, ui::Color::hex(kGridBorderColor));
  }
  button.setSelected(true);
  setGridBorder(button, ui::Color::clear());
  btnSelect_ = button.self<ui::Button>();
  const int index = button.tag() - kFirstButtonTag;
  if (index < 0 || index >= static_cast<int>(arrayTitle_.size())) return;
  figureType_ = arrayTitle_[static_cast<std::size_t>(index)];
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHomeList,
                                                       figureType_->dictionaryRepresentation());
  closeLater();
}

void SearchVC::btnSexClicked(ui::Button& button) {
  const char* sex = nullptr;
  switch (button.tag()) {
    case kTagGirl:
      sex = "2";
      break;
    case kTagMan:
      sex = "1";
      break;
    case kTagAll:
      sex = "0";
      break;
    default:
      break;
  }
  if (sex) foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHomeList, sex);
  closeLater();
}

void SearchVC::closeLater() {
  std::weak_ptr<SearchVC> weak = weakSelf<SearchVC>();
  dispatch::Queue::main().after(kCloseDelay, [weak] {
    if (auto screen = weak.lock()) screen->btnLeftClicked();
  });
}

void SearchVC::btnSearchClicked(ui::Button& button) {
  if (fieldID_->text().empty()) {
    AppGeneral::showMessage("请输入搜索信息", 0.5);
    return;
  }
  button.setUserInteractionEnabled(false);
  std::weak_ptr<ui::Button> weakButton = button.self<ui::Button>();
  dispatch::Queue::main().after(kSearchRearmDelay, [weakButton] {
    if (auto again = weakButton.lock()) again->setUserInteractionEnabled(true);
  });
  searchSome(fieldID_->text());
}

void SearchVC::tapClicked() { fieldID_->resignFirstResponder(); }

// The page opens for the id that was looked up: the field may have changed while the lookup
// was on its way.
void SearchVC::searchSome(const std::string& text) {
  showProgressDialog("搜索中");
  std::weak_ptr<SearchVC> weak = weakSelf<SearchVC>();
  NetWorkConnect::manager()->postDataWith({{"user_id", text}}, kFriendInfoPath,
                                          [weak, text](const foundation::Value& reply, const auto&) {
                                            auto screen = weak.lock();
                                            if (!screen) return;
                                            if (replyResult(reply) == kResultSuccess) {
                                              auto page = PersonScreen::make(text);
                                              auto navigation = screen->navigationController();
                                              if (page && navigation) navigation->pushViewController(page, true);
                                            } else {
                                              AppGeneral::showMessage("查无此人", 0.4);
                                            }
                                            screen->removeProgressDialog();
                                          });
}
