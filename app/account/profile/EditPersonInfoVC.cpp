/*
 * Runs the profile form as a table whose rows are identified by their titles. Two dictionaries
 * share the state: dicValue_ maps a row title to the text shown, and dicParameter_ maps server
 * keys to what is posted. Typed text, the date picker and the notification from the picker screens
 * write to both, while the head image path goes only to dicParameter_. Saving runs from
 * btnSaveClicked, which checks the fields, through upDateInfo, which posts them, to saved, which
 * stores the reply and decides where the user goes next. Closures handed to the notification
 * centre, the date picker or a request hold the form weakly.
 */
#include "app/account/profile/EditPersonInfoVC.h"

#include <optional>
#include <utility>

#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/profile/HeadImagePick.h"
#include "app/account/profile/ProfileUpdate.h"
#include "app/account/profile/TopicInterestVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web_image.h"

namespace {

using foundation::Value;

// These titles are also the keys of dicValue_ and the strings that didSelectRow and
// formParameterKey compare, so changing one changes behaviour as well as the label.
constexpr const char* kRowNickname = "昵称";
constexpr const char* kRowBirthday = "出生日期";
constexpr const char* kRowSignature = "个人签名";
constexpr const char* kRowCharacter = "性格类型";
constexpr const char* kRowTopics = "兴趣话题";
constexpr const char* kRowInviteCode = "邀请码";
constexpr const char* kThirdPlatformKey = "LOGIN_THIRD_PLATFORM";
constexpr int kFormOnlineKind = 1;

// The parameter key of a typed row.
std::string formParameterKey(const std::string& title) {
  // Only the rows typed in place are mapped here. Birthday, character type and topics give an
  // empty key, because reloadDate and upSomeInfo write their parameters.
  if (title == kRowNickname) return "nick_name";
  if (title == kRowSignature) return "signature";
  if (title == kRowInviteCode) return "master_id";
  return {};
}

// Reads one entry as text; callers take an empty result to mean that the field is not filled in.
std::string formText(const Value& dictionary, const char* key) { return foundation::textOf(foundation::get(dictionary, key)); }

}  // namespace

// The observers are registered with this object's address as their owner, so they have to go
// before the address becomes invalid.
EditPersonInfoVC::~EditPersonInfoVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

// The order matters: the parameters are reset before pareDataSourse may put a nickname in them,
// the table exists before the header and footer are attached, and setHeader creates btnHead_
// before the reply to getInfo can use it.
void EditPersonInfoVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  dicParameter_ = Value::object();
  view()->setBackgroundColor(ui::Color::white());
  setNavStaus(1, kTitle, false);
  // An empty left button that does nothing: the form offers no way back.
  addItemWithTitle<EditPersonInfoVC>("", "", &EditPersonInfoVC::btnLeftClicked, true);

  auto& center = foundation::NotificationCenter::defaultCenter();
  // The notification centre keeps these closures until removeObserver runs. A strong pointer in
  // them would keep the form alive, and the destructor that removes them would never run.
  std::weak_ptr<EditPersonInfoVC> weak = weakSelf<EditPersonInfoVC>();
  center.addObserver(this, kNotificationGetUserFlags, [weak](const foundation::Notification& note) {
    if (auto self = weak.lock()) self->upSomeInfo(note.object);
  });
  center.addObserver(this, ui::notify::kKeyboardWillShow, [weak](const foundation::Notification& note) {
    auto self = weak.lock();
    if (!self || !self->tableView()) return;
    double height = foundation::doubleValue(foundation::get(note.userInfo, "height"));
    // A notification without a usable height falls back to the standard keyboard height.
    if (height <= 0) height = ui::Screen::kKeyboardHeight;
    auto insets = self->tableView()->contentInset();
    // The extra 20 points keep the edited row clear of the keyboard: a height of 216 gives a
    // bottom inset of 236. The other three insets stay as they were.
    insets.bottom = height + 20;
    self->tableView()->setContentInset(insets);
    self->tableView()->setScrollIndicatorInsets(insets);
  });
  center.addObserver(this, ui::notify::kKeyboardWillHide, [weak](const foundation::Notification&) {
    auto self = weak.lock();
    if (!self || !self->tableView()) return;
    ui::View::animate(0.35, [table = self->tableView()] {
      auto insets = table->contentInset();
      // The top inset is left alone; only the room made for the keyboard, and the sides, go back
      // to zero.
      insets.bottom = insets.left = insets.right = 0;
      table->setContentInset(insets);
      table->setScrollIndicatorInsets(insets);
    });
  });

  setTableViewWithtytle(ui::TableViewStyle::Grouped, false);
  tableView()->setBackgroundColor(ui::Color::clear());
  pareDataSourse();
  setHeader();
  setFooter();
  // The picker reports the chosen day through this closure, and reloadDate then writes it to both
  // dictionaries.
  datePicker_ = DatePickerView::initWithSuperView(*view(), 1, [weak](const std::string& day) {
    if (auto self = weak.lock()) self->reloadDate(day);
  });
  datePicker_->setLimitDate();
  // Only a logged-in user has a stored profile to fetch. Otherwise the form starts with what
  // pareDataSourse prepared.
  if (UserModel::logInState()) getInfo();
}

// Sets the row order that cellForRow, heightForRow and didSelectRow index into: five rows, or six
// with the invite code last. isThird_ and the account therefore have to be set before the view
// loads.
void EditPersonInfoVC::pareDataSourse() {
  rows_ = {kRowNickname, kRowBirthday, kRowSignature, kRowCharacter, kRowTopics};
  if (isThird_) rows_.push_back(kRowInviteCode);
  if (hasSnsAccount_ && !snsAccount_.userName.empty()) {
    // The outside account's name goes into both dictionaries, so it is shown and also posted if
    // the user never touches the row. An empty name leaves the row to be filled in.
    dicValue_[kRowNickname] = snsAccount_.userName;
    dicParameter_["nick_name"] = snsAccount_.userName;
  }
}

// Stacks the notice band, head button and caption downwards, each placed from the bottom edge of
// the one above. The header's own height is known only at the end, so its frame is set last,
// before the table takes it.
void EditPersonInfoVC::setHeader() {
  const double width = ui::Screen::main().bounds().width();
  auto header = foundation::make<ui::View>(ui::Rect{});
  auto band = head_image_pick::noticeBand();
  header->addSubview(band);
  btnHead_ = foundation::make<ui::Button>(ui::Rect{(width - 70) / 2, band->frame().maxY() + 30, 70, 70});
  btnHead_->setImage(ui::Image::named("avatar_upload"));
  btnHead_->layer().setCornerRadius(5);
  btnHead_->setClipsToBounds(true);
  btnHead_->addTarget(weakSelf<EditPersonInfoVC>(), &EditPersonInfoVC::btnChangeHead, ui::ControlEvent::TouchUpInside);
  header->addSubview(btnHead_);
  auto caption = foundation::make<ui::Label>(ui::Rect{0, btnHead_->frame().maxY() + 10, width, 25});
  caption->setText("精彩的个人资料会夺得更多关注！");
  caption->setFont(ui::Font::system(15));
  caption->setTextColor(ui::Color::hex("fe4a7a"));
  caption->setTextAlignment(ui::TextAlignment::Center);
  header->addSubview(caption);
  const double height = caption->frame().maxY() + 10;
  // The line lies inside the header's last half point, so it adds nothing to the height.
  auto line = foundation::make<ui::ImageView>(ui::Rect{0, height - 0.5, width, 0.5});
  line->setImage(ui::Image::named("icon_line"));
  header->addSubview(line);
  header->setFrame({0, 0, width, height});
  tableView()->setTableHeaderView(header);
}

void EditPersonInfoVC::setFooter() {
  const double width = ui::Screen::main().bounds().width();
  // Scales the picture with the screen at 375 to 147: a width of 375 gives 147 and a footer of
  // 227, a width of 750 gives 294 and a footer of 374.
  const double pictureHeight = width / 375 * 147;
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, 80 + pictureHeight});
  btnSave_ = foundation::make<ui::Button>(ui::Rect{0, 20, width, 45});
  btnSave_->setImage(ui::Image::named("preservation"));
  btnSave_->addTarget(weakSelf<EditPersonInfoVC>(), &EditPersonInfoVC::btnSaveClicked, ui::ControlEvent::TouchUpInside);
  footer->addSubview(btnSave_);
  auto picture = foundation::make<ui::ImageView>(ui::Rect{0, 80, width, pictureHeight});
  picture->setImage(ui::Image::named("perfect_info"));
  footer->addSubview(picture);
  tableView()->setTableFooterView(footer);
}

// Loads the user's stored profile into the form. The reply first refreshes the shared UserModel,
// and both dictionaries are then filled from that model rather than from the raw reply.
void EditPersonInfoVC::getInfo() {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value::object(), kMyInfoPath,
      [weak = weakSelf<EditPersonInfoVC>()](const Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        auto user = UserModel::modelObjectWithDictionary(reply);
        // A reply without success leaves the form's current entries as they are.
        if (resultCode(user->result()) != kResultSuccess) return;
        UserModel::reloadWithModel(*user);
        const auto stored = UserModel::sharedInstance();
        // Both dictionaries are replaced together, so the texts shown and the parameters posted
        // start from the same stored profile.
        self->dicParameter_ = stored->dicParams();
        self->dicValue_ = Value{{kRowNickname, stored->nicename()},
                                {kRowBirthday, stored->birthday()},
                                {kRowSignature, stored->signature()},
                                {kRowTopics, stored->interestPerson()},
                                {kRowCharacter, stored->figurelabel()}};
        // With no stored path the button keeps the picture setHeader gave it.
        if (!stored->headimgpath().empty()) {
          ui::WebImage::setImage(*self->btnHead_, stored->headimgpath(), ui::Image::named("avatar_upload"));
        }
        // Cells read dicValue_ only when they are built, so new values appear only after a reload.
        self->tableView()->reloadData();
      });
}

std::string EditPersonInfoVC::valueOf(const std::string& title) const { return formText(dicValue_, title.c_str()); }

// Builds a row from its title and the text in dicValue_. The cell reports typing back through
// textViewCell, so a recycled cell gets its delegate, title and text set again each time.
std::shared_ptr<ui::TableViewCell> EditPersonInfoVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<AddCustomerCell>(table.dequeueReusableCell(AddCustomerCell::kReuseIdentifier));
  if (!cell) cell = foundation::make<AddCustomerCell>();
  const std::string& title = rows_[static_cast<std::size_t>(path.row)];
  cell->setTableView(tableView());
  cell->setTextViewDelegage(weakSelf<EditPersonInfoVC>());
  // The last argument is true only for the final row: with five rows that is row 4, which also
  // gets the number 104.
  cell->setUpTitle(title, 100 + path.row, valueOf(title), path.row + 1 == static_cast<int>(rows_.size()));
  return cell;
}

// The height depends on the row's current text, so it uses the same title and value that
// cellForRow hands to the cell.
double EditPersonInfoVC::heightForRow(ui::TableView&, ui::IndexPath path) {
  const std::string& title = rows_[static_cast<std::size_t>(path.row)];
  return AddCustomerCell::cellHeightWith(title, valueOf(title));
}

// Chooses the action by title, not by position, so the optional invite row does not shift
// anything. The birthday opens the date picker, character type and topics push their own screens,
// and the remaining rows edit their text in place.
void EditPersonInfoVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  const std::string& title = rows_[static_cast<std::size_t>(path.row)];
  auto navigation = navigationController();
  if (title.find("日期") != std::string::npos) {
    // The keyboard is put away first so that it does not share the screen with the date picker.
    hiddenkeyboard();
    datePicker_->showPicker("19900101", "yyyyMMdd");
    return;
  }
  if (title.find(kRowCharacter) != std::string::npos) {
    auto picker = foundation::make<BuildCharaterVC>();
    // In update mode the screen's choice comes back to this form as kNotificationGetUserFlags,
    // which upSomeInfo handles.
    picker->setIsUpdate(true);
    picker->setStrFigureLabel(valueOf(title));
    // The sex is passed on, as text, only when the opener gave one; 0 means unknown and is left
    // out.
    if (sex_ >= 1) picker->setSex(foundation::format("%ld", static_cast<long>(sex_)));
    if (navigation) navigation->pushViewController(picker, true);
    return;
  }
  if (title.find(kRowTopics) == std::string::npos) {
    auto cell = std::dynamic_pointer_cast<AddCustomerCell>(table.cellForRow(path));
    if (!cell) return;
    // A tap toggles editing: it closes the keyboard if this field is already being edited, and
    // otherwise starts editing.
    if (cell->fieldDetail()->isEditing()) {
      hiddenkeyboard();
    } else {
      cell->fieldDetail()->becomeFirstResponder();
    }
    return;
  }
  auto topics = foundation::make<TopicInterestVC>();
  topics->setStrInterest(valueOf(title));
  topics->setIsUpdate(true);
  if (navigation) navigation->pushViewController(topics, true);
}

// Takes the text from a cell and finds the row by the cell's label, so the label has to show the
// row title unchanged. The table is not reloaded here, as that would rebuild the cell being typed
// in.
void EditPersonInfoVC::textViewCell(AddCustomerCell& cell, const std::string& text) {
  const std::string title = cell.labelTitle()->text();
  dicValue_[title] = text;
  if (const std::string key = formParameterKey(title); !key.empty()) dicParameter_[key] = text;
}

// Receives the values chosen on the character and topic screens. Each group is handled only if its
// key is present, so a notification with just "hobby" leaves the character type untouched.
void EditPersonInfoVC::upSomeInfo(const Value& picked) {
  if (!picked.is_object()) return;
  if (picked.contains("user_type_text")) {
    dicParameter_["user_type_text"] = picked["user_type_text"];
    // The id is taken only along with its text, so the label shown and the id posted come from the
    // same choice.
    if (picked.contains("user_type_id")) dicParameter_["user_type_id"] = picked["user_type_id"];
    dicValue_[kRowCharacter] = formText(picked, "user_type_text");
    tableView()->reloadData();
  }
  if (picked.contains("hobby")) {
    dicParameter_["hobby"] = picked["hobby"];
    dicValue_[kRowTopics] = formText(picked, "hobby");
    tableView()->reloadData();
  }
}

// Stores the day exactly as the picker formats it, for display and for posting alike.
void EditPersonInfoVC::reloadDate(const std::string& day) {
  dicValue_[kRowBirthday] = day;
  dicParameter_["birthday"] = day;
  tableView()->reloadData();
}

void EditPersonInfoVC::btnChangeHead() {
  // Ends any text entry before the sheet appears.
  view()->endEditing(true);
  headSheet_ = foundation::make<ui::ActionSheet>(
      "", weakSelf<EditPersonInfoVC>(), "取消", "",
      std::vector<std::string>{head_image_pick::kUseCamera, head_image_pick::kChoosePicture});
  headSheet_->showInView(*view());
}

void EditPersonInfoVC::clickedButton(ui::ActionSheet&, int buttonIndex) {
  head_image_pick::presentPicker(*this, weakSelf<EditPersonInfoVC>(), buttonIndex);
}

void EditPersonInfoVC::didCancel(ui::ImagePickerController& picker) { picker.dismissViewController(true); }

// Shows the picture at once and starts its upload. Media that holds no picture changes nothing,
// and the picker closes in either case.
void EditPersonInfoVC::didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
  if (auto image = head_image_pick::pickedImage(media)) {
    btnHead_->setImage(image);
    setImg(image);
  }
  picker.dismissViewController(true);
}

void EditPersonInfoVC::setImg(const std::shared_ptr<ui::Image>& image) {
  head_image_pick::upload(*view(), image, [weak = weakSelf<EditPersonInfoVC>()](const std::string& path) {
    // The path is the head image's only record in the form, and btnSaveClicked looks for it here.
    // Until the upload has succeeded, a newly chosen picture is not part of what is saved.
    if (auto self = weak.lock()) self->dicParameter_["head_image"] = path;
  });
}

// Checks the required fields in table order and stops at the first empty one: with both nickname
// and topics missing, only the nickname message appears. The head image has no row, so it is
// checked in dicParameter_; the others are checked by the text shown.
void EditPersonInfoVC::btnSaveClicked() {
  const struct {
    std::string value;
    const char* toast;
  } checks[] = {
      {formText(dicParameter_, "head_image"), "请设置头像"}, {valueOf(kRowNickname), "请输入昵称"},
      {valueOf(kRowBirthday), "请设置出生日期"},              {valueOf(kRowSignature), "请设置个性签名"},
      {valueOf(kRowCharacter), "请设置性格类型"},             {valueOf(kRowTopics), "请设置兴趣话题"},
  };
  for (const auto& check : checks) {
    if (check.value.empty()) {
      AppGeneral::showMessage(check.toast, kToastSeconds);
      return;
    }
  }
  // The invite code is optional, so it is sent only when filled in and has no check above.
  if (!valueOf(kRowInviteCode).empty()) dicParameter_["master_id"] = valueOf(kRowInviteCode);
  upDateInfo();
}

// Posts dicParameter_ as it stands: the stored profile with the edits on top once getInfo has
// succeeded, otherwise just what the form has gathered.
void EditPersonInfoVC::upDateInfo() {
  // A sex chosen at registration is not overwritten by a form opened without one.
  if (sex_ > 0) dicParameter_["sex"] = sex_;
  profile_update::post(*view(), dicParameter_, [weak = weakSelf<EditPersonInfoVC>()](const Value& reply) {
    if (auto self = weak.lock()) self->saved(reply);
  });
}

// Handles the save reply. A refused save returns early and leaves the form open with its entries;
// an accepted one refreshes the shared model before anything else reads it.
void EditPersonInfoVC::saved(const Value& reply) {
  auto user = UserModel::modelObjectWithDictionary(reply);
  if (resultCode(user->result()) != kResultSuccess) return;
  UserModel::reloadWithModel(*user);
  // Replacing the root or leaving the navigation stack can drop the last owner of this form, so a
  // local reference keeps it alive until the method ends.
  auto keepAlive = self<EditPersonInfoVC>();
  auto navigation = navigationController();
  if (loginFailed_) {
    // Without a login the saved profile waits for one: back to the login screen.
    if (navigation) navigation->popToRootViewController(true);
    return;
  }
  // From here the save counts as a login: the state is stored first, then the chat service, the
  // online report and the timer are started.
  UserModel::SaveLogIN(true);
  ChatLink::current()->logIn();
  logOhterInfo();
  AppGeneral::sharedInstance()->reStartTimer();
  if (hasSnsAccount_) {
    // Remembers across launches that this login came from an outside account.
    foundation::UserDefaults::standard().set(kThirdPlatformKey, true);
    foundation::UserDefaults::standard().synchronize();
  }
  // After a sign-up or login the window moves on to the main screens. When the form was presented
  // over them they are already there, and dismissing it is enough.
  if (!isNeedFill_) AppGeneral::sharedInstance()->setUpAppdelegateRootCtrl(false);
  if (navigation) navigation->dismissViewController(true);
}

// Reports the user as online. The push flag is the inverse of the setting: closed push sends 0,
// open push sends 1. The reply is ignored.
void EditPersonInfoVC::logOhterInfo() {
  NetWorkConnect::manager()->postDataWith(Value{{"state", "1"},
                                                {"online_kind", kFormOnlineKind},
                                                {"push_opened", AppGeneral::sharedInstance()->isClosePush() ? 0 : 1}},
                                          kOnlineStatePath, nullptr);
}

void EditPersonInfoVC::hiddenkeyboard() {
  view()->endEditing(true);
  // Returns the table to the full view area. The table and bounds are captured by value, so the
  // animation does not depend on the form.
  ui::View::animate(0.5, [table = tableView(), bounds = view()->bounds()] { table->setFrame(bounds); });
}
