/*
 * Drives a grouped table in which row titles double as keys: sections_ lists them, dicValue_ maps
 * many of them to the text shown, and cells, heights and taps all branch on the title. getInfo
 * posts dicParams_, and a successful answer is stored in the shared UserModel, refills both
 * dictionaries and reloads the table. An edit made here changes one entry of dicParams_ and goes
 * through upDatePersonInfo, which stores the answer and fetches the profile again. The album has
 * its own request and model. Network callbacks hold the screen weakly, so a late answer does not
 * keep it alive.
 */
#include "app/account/profile/SelfCenterVC.h"

#include <algorithm>
#include <optional>

#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/profile/CenterSelfCell.h"
#include "app/account/profile/EditImgViewController.h"
#include "app/account/profile/EditInfoVC.h"
#include "app/account/profile/HeadImagePick.h"
#include "app/account/person/PhotoCell.h"
#include "app/account/profile/ProfileUpdate.h"
#include "app/account/profile/RealCertificationVC.h"
#include "app/account/profile/RecordVoiceView.h"
#include "app/account/profile/TopicInterestVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr double kCentreToast = 0.7;

// A substring match lets one test cover both level titles, "富豪等级" and "魅力等级", through their common
// "等级".
bool titleContains(const std::string& title, const char* word) { return title.find(word) != std::string::npos; }

}  // namespace

SelfCenterVC::~SelfCenterVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void SelfCenterVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  services::Analytics::shared().event("PersonInfoClicked");
  setNavStaus(1, "个人信息", true);
  setTableViewWithtytle(ui::TableViewStyle::Grouped, false);
  // The observers and the date picker callback share this weak pointer; a strong one in the picker
  // would form a cycle, since the screen owns the picker.
  std::weak_ptr<SelfCenterVC> weak = weakSelf<SelfCenterVC>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, kNotificationGetUserInfo, [weak](const auto&) {
    if (auto self = weak.lock()) self->getInfo();
  });
  center.addObserver(this, kNotificationRefreshAlbum, [weak](const auto&) {
    if (auto self = weak.lock()) self->getImageAlbum();
  });
  dicValue_ = Value::object();
  // Chosen once, from the sex stored when the screen loads; sections_ is not rebuilt when a later
  // answer arrives.
  const char* levelTitle = UserModel::sharedInstance()->sex() == 1 ? "富豪等级" : "魅力等级";
  // The titles are lookup keys as well as labels. A changed title has to be changed in
  // profileAnswered, cellForRow, heightForRow and didSelectRow too, or the row loses its value or
  // its action.
  sections_ = {{"头像"}, {"语音签名"}, {"昵称", "性别", "出生日期", "个人签名"},
               {"ID", "性格类型", levelTitle, "兴趣话题"}, {"身份认证"}, {"相册"}};
  getImageAlbum();
  dataPicker_ = DatePickerView::initWithSuperView(*view(), 1, [weak](const std::string& day) {
    if (auto self = weak.lock()) self->reloadDate(day);
  });
  dataPicker_->setLimitDate();

  tableView()->setTableHeaderView(head_image_pick::noticeBand());

  // Room for the text plus 5 points of slack and a 35 point icon. A text 42 wide gives 82: the
  // label takes 47 and the icon starts at 47.
  const double voiceWidth = AppGeneral::getTextWidth("未设置", 14) + 40;
  viewVoice_ = foundation::make<ui::View>(ui::Rect{0, 0, voiceWidth, 45});
  // Touches pass through to the row, so a tap on the icon selects the row and opens the recorder.
  // The button serves as a picture.
  viewVoice_->setUserInteractionEnabled(false);
  labelState_ = foundation::make<ui::Label>(ui::Rect{0, 0, voiceWidth - 35, 45});
  labelState_->setFont(ui::Font::system(14));
  labelState_->setTextColor(ui::Color::hex("b6b6b6"));
  buttonPlay_ = foundation::make<ui::Button>(ui::Rect{voiceWidth - 35, 5, 35, 35});
  buttonPlay_->setImage(ui::Image::named("suspend_voice"), ui::ControlState::Selected);
  viewVoice_->addSubview(labelState_);
  viewVoice_->addSubview(buttonPlay_);
  // Fills the row from the stored user right away; profileAnswered does it again with fresh data.
  setVoiceState();
  getInfo();
}

void SelfCenterVC::setVoiceState() {
  const bool hasVoice = !UserModel::sharedInstance()->voiceUrl().empty();
  labelState_->setText(hasVoice ? "已设置" : "未设置");
  buttonPlay_->setImage(ui::Image::named(hasVoice ? "play_voice" : "sound_recording"));
}

void SelfCenterVC::getInfo() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The request carries dicParams_ as it stands: null at first, later the fields left by the last
  // answer or edit.
  NetWorkConnect::manager()->postDataWith(
      dicParams_, kMyInfoPath, [weak = weakSelf<SelfCenterVC>()](const Value& reply, const std::optional<net::Error>&) {
        if (auto self = weak.lock()) self->profileAnswered(reply);
      });
}

void SelfCenterVC::profileAnswered(const Value& reply) {
  auto user = UserModel::modelObjectWithDictionary(reply);
  // Any other result leaves the shared user, both dictionaries and the table untouched.
  if (resultCode(user->result()) != kResultSuccess) return;
  UserModel::reloadWithModel(*user);
  const auto stored = UserModel::sharedInstance();
  // Taken after the reload, so the next edit starts from the profile just received.
  dicParams_ = stored->dicParams();
  // These keys have to equal the row titles in sections_. The head image, level, voice,
  // certification and album rows have no entry and are filled from UserModel or albumModel_.
  dicValue_ = Value{{"昵称", user->nicename()},          {"性别", user->getSex()},
                    {"出生日期", user->birthday()},      {"个人签名", user->signature()},
                    {"ID", user->userID()},              {"兴趣话题", user->interestPerson()},
                    {"性格类型", user->figurelabel()}};
  setVoiceState();
  tableView()->reloadData();
}

void SelfCenterVC::getImageAlbum() {
  NetWorkConnect::manager()->postDataWith(
      Value{{"user_id", UserModel::sharedInstance()->userID()}}, kAlbumPath,
      [weak = weakSelf<SelfCenterVC>()](const Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        self->albumModel_ = AlbumMD::modelObjectWithDictionary(reply);
        self->tableView()->reloadData();
      });
}

void SelfCenterVC::upDatePersonInfo() {
  // Storing the user and posting the notification do not need the screen, so they happen even if
  // it has closed meanwhile; just the last getInfo locks the weak pointer.
  profile_update::post(*view(), dicParams_, [weak = weakSelf<SelfCenterVC>()](const Value& reply) {
    auto user = UserModel::modelObjectWithDictionary(reply);
    if (resultCode(user->result()) != kResultSuccess) return;
    UserModel::reloadWithModel(*user);
    // Posted after the shared user is reloaded, so observers that read UserModel find the new
    // values.
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    dispatch::Queue::main().async([weak] {
      if (auto self = weak.lock()) self->getInfo();
    });
  });
}

// There is no range check: the path has to lie within the counts that numberOfSections and
// numberOfRows report. The reference stays valid until sections_ is assigned again.
const std::string& SelfCenterVC::titleAt(ui::IndexPath path) const {
  return sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
}

std::shared_ptr<ui::TableViewCell> SelfCenterVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const std::string& title = titleAt(path);
  const auto user = UserModel::sharedInstance();
  if (title == "相册") {
    auto cell = std::dynamic_pointer_cast<PhotoCell>(table.dequeueReusableCell(PhotoCell::kIdentifier));
    if (!cell) cell = foundation::make<PhotoCell>();
    // Before the album answer there is no model, and the cell gets an empty list.
    cell->setUserSelf(albumModel_ ? albumModel_->images() : std::vector<std::shared_ptr<AlbumImages>>{});
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CenterSelfCell>(table.dequeueReusableCell(CenterSelfCell::kIdentifier));
  if (!cell) cell = foundation::make<CenterSelfCell>();
  cell->setTitle(title, foundation::textOf(foundation::get(dicValue_, title)), user->headimgpath());
  cell->imgHead()->setUserInteractionEnabled(true);
  // A reused cell keeps its recognizer. Adding another at each pass would make one tap open the
  // picture several times.
  if (!cell->tapGes()) {
    auto tap = foundation::make<ui::TapGestureRecognizer>();
    std::weak_ptr<SelfCenterVC> weak = weakSelf<SelfCenterVC>();
    // Weak because the image view holds the recognizer and the recognizer holds this closure; a
    // strong pointer would close the circle and leak the cell's image view.
    std::weak_ptr<ui::ImageView> head = cell->imgHead();
    tap->addAction([weak, head](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->tapHead(head.lock());
    });
    cell->imgHead()->addGestureRecognizer(tap);
    cell->setTapGes(tap);
  }
  // A reused cell may still show the badge, level or accessory of another row, so all three are
  // reset before the branches below turn on what this row needs.
  if (cell->imgCert()) cell->imgCert()->setHidden(true);
  if (cell->charmView()) cell->charmView()->setHidden(true);
  cell->setAccessoryView(nullptr);
  // These two rows have no editor, so they get no arrow.
  const bool plain = title == "性别" || title == "ID";
  cell->setAccessoryType(plain ? ui::TableViewCellAccessoryType::None
                               : ui::TableViewCellAccessoryType::DisclosureIndicator);
  if (titleContains(title, "等级")) {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // Has to come before charmView() is used, which is not checked for null here. The same order
    // holds for setListCertImg and imgCert() below.
    cell->setLevelWithLevel(static_cast<std::int64_t>(user->charmLevel()));
    cell->charmView()->setHidden(false);
  } else if (titleContains(title, "语音签名")) {
    cell->setAccessoryView(viewVoice_);
  } else if (titleContains(title, "身份认证")) {
    // State 1 loses its arrow because didSelectRow has no action for it.
    if (user->isAuthened() == 1) cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setListCertImg(static_cast<std::int64_t>(user->isAuthened()));
    cell->imgCert()->setHidden(false);
  }
  return cell;
}

double SelfCenterVC::heightForRow(ui::TableView&, ui::IndexPath path) {
  const std::string& title = titleAt(path);
  if (title == "头像") return 80;
  if (title == "语音签名") return 70;
  if (title == "相册") return 100;
  // A one-line text gives 45, and further lines add their own height. With a line of 17, three
  // lines measure 51 and the row becomes 51 + 45 - 17 = 79. A text measured below one line is
  // raised to 45.
  const double line = ui::Font::system(14).lineHeight();
  const std::string text = foundation::textOf(foundation::get(dicValue_, title));
  const double height =
      AppGeneral::sizeAutoline(text, 14, ui::Screen::main().bounds().width() - 130) + 45 - line;
  return std::max(45.0, height);
}

void SelfCenterVC::didSelectRow(ui::TableView&, ui::IndexPath path) {
  const std::string& title = titleAt(path);
  auto navigation = navigationController();
  const std::string shown = foundation::textOf(foundation::get(dicValue_, title));
  if (title == "头像") {
    // Kept in a member while it is shown; the choice comes back through clickedButton.
    headSheet_ = foundation::make<ui::ActionSheet>(
        "", weakSelf<SelfCenterVC>(), "取消", "",
        std::vector<std::string>{head_image_pick::kUseCamera, head_image_pick::kChoosePicture});
    headSheet_->showInView(*view());
  } else if (title == "出生日期") {
    // The picker is given a fixed date, not the stored birthday. The chosen day arrives in
    // reloadDate.
    dataPicker_->showPicker("19900101", "yyyyMMdd");
  } else if (title == "性格类型") {
    auto picker = foundation::make<BuildCharaterVC>();
    picker->setStrFigureLabel(shown);
    picker->setHidesBottomBarWhenPushed(true);
    if (navigation) navigation->pushViewController(picker, true);
  } else if (title == "兴趣话题") {
    auto topics = foundation::make<TopicInterestVC>();
    topics->setStrInterest(shown);
    if (navigation) navigation->pushViewController(topics, true);
  } else if (title == "相册") {
    auto editor = foundation::make<EditImgViewController>();
    editor->setMuArray(albumModel_ ? albumModel_->images() : std::vector<std::shared_ptr<AlbumImages>>{});
    if (navigation) navigation->pushViewController(editor, true);
  } else if (title == "语音签名") {
    // The overlay belongs to the window and can outlast this screen, hence the weak pointer.
    RecordVoiceView::ShowRecordVoiceView([weak = weakSelf<SelfCenterVC>()](const std::string& file, int seconds) {
      if (auto self = weak.lock()) self->setPersonRecordVoice(file, seconds);
    });
  } else if (titleContains(title, "身份认证")) {
    // State 0 opens the certification screen, 2 shows the review notice, and other values do
    // nothing.
    const auto state = UserModel::sharedInstance()->isAuthened();
    if (state == 0 && navigation) navigation->pushViewController(foundation::make<RealCertificationVC>(), true);
    if (state == 2) AppGeneral::showMessage(kUnderReviewText, kCentreToast);
  } else if (title == "昵称" || title == "个人签名") {
    auto editor = foundation::make<EditInfoVC>();
    editor->setStrTitle(title);
    editor->setStrValue(shown);
    if (navigation) navigation->pushViewController(editor, true);
  }
}

void SelfCenterVC::tapHead(const std::shared_ptr<ui::ImageView>& head) {
  // The recognizer holds the image view weakly, so it can be null by the time of the tap.
  if (!head) return;
  PhotoDic dic;
  // The two lists run in parallel: currentIndex 0 picks the address and the view it belongs to.
  dic.imageURLs = {UserModel::sharedInstance()->headimgpath()};
  dic.imageViews = {head};
  dic.currentIndex = 0;
  showImgWithDic(dic);
}

void SelfCenterVC::clickedButton(ui::ActionSheet&, int buttonIndex) {
  head_image_pick::presentPicker(*this, weakSelf<SelfCenterVC>(), buttonIndex);
}

void SelfCenterVC::didCancel(ui::ImagePickerController& picker) { picker.dismissViewController(true); }

void SelfCenterVC::didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
  // Without a usable image nothing is uploaded, but the picker is still dismissed.
  if (auto image = head_image_pick::pickedImage(media)) setImg(image);
  picker.dismissViewController(true);
}

void SelfCenterVC::setImg(const std::shared_ptr<ui::Image>& image) {
  head_image_pick::upload(*view(), image, [weak = weakSelf<SelfCenterVC>()](const std::string& path) {
    auto self = weak.lock();
    if (!self) return;
    // Starts again from the shared user when the upload is done, so the update carries the profile
    // as it is then, with the head image replaced.
    self->dicParams_ = UserModel::sharedInstance()->dicParams();
    self->dicParams_["head_image"] = path;
    self->upDatePersonInfo();
  });
}

void SelfCenterVC::reloadDate(const std::string& day) {
  dicParams_ = UserModel::sharedInstance()->dicParams();
  dicParams_["birthday"] = day;
  // The comparison has to come before the next line overwrites the old value, or the two would be
  // equal and no change would be sent. Picking the same day again sends nothing.
  if (day != foundation::textOf(foundation::get(dicValue_, "出生日期"))) upDatePersonInfo();
  // The row shows the new day at once, ahead of the server's answer.
  dicValue_["出生日期"] = day;
  tableView()->reloadData();
}

// Saving takes two requests: the file is uploaded first, then the value the server returns for it
// is stored through the profile update.
void SelfCenterVC::setPersonRecordVoice(const std::string& path, int seconds) {
  if (path.empty()) return;
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postAudioDataWith(
      Value{{"duration", seconds}}, kUploadAudioPath, path,
      [weak = weakSelf<SelfCenterVC>()](const Value& reply, const std::optional<net::Error>&) {
        // Stopped before the checks, so the indicator also ends when the upload failed or the
        // screen is gone.
        HYActivityIndicator::stopActivityAnimation();
        auto self = weak.lock();
        if (!self || replyResult(reply) != kResultSuccess) return;
        self->dicParams_["audio_sign"] = foundation::get(reply, "audio_value");
        self->upDatePersonInfo();
      });
}
