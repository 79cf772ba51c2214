/*
 * Drives the profile form from the outside: it pushes an EditPersonInfoVC, fills it by typing,
 * picking and posting notifications, taps save, and then checks the request the loopback server
 * received. ProfileForm supplies the steps that several tests share, above all the camera upload.
 * What the user enters lands in two maps of the form, dicValue by row title and dicParameter by
 * request field. Setters such as setSex or setIsThird are called before the push, and the login
 * flag is cleared first where a test needs a user who is not logged in. The cell's own title rules
 * are checked apart, without a screen.
 */
#include "app/account/profile/EditPersonInfoVC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/account/profile/HeadImagePick.h"
#include "app/shell/AppGeneral.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/date_formatter.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/media_library.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::AlbumHandlers;
using foundation::Value;

// The parameters without the fields every request carries.
Value withoutCommon(Value parameters) {
  // With these keys gone a test can compare the whole remainder with ==, so an unexpected extra
  // field fails it as surely as a wrong value.
  for (const char* key : {"appid", "version", "time"}) parameters.erase(key);
  return parameters;
}

// Repeats the whole string and not single bytes, so a multi-byte character stays intact. Zero
// times gives an empty string.
std::string repeatText(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Adds the album handlers to the profile screens, so that a head picture can be uploaded, along
// with the steps a user takes on the form.
class ProfileForm : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // A failed ASSERT in the base SetUp leaves that function alone and control comes back here, so
    // the check is needed before loopback is dereferenced.
    if (HasFatalFailure()) return;
    albums = AlbumHandlers::install(*loopback, "500");
  }

  // Gives null when the cell is of another type. Callers that use the result at once rely on the
  // row being there.
  std::shared_ptr<AddCustomerCell> row(EditPersonInfoVC& form, int index) {
    return std::dynamic_pointer_cast<AddCustomerCell>(h.cell(form.tableView(), {0, index}));
  }

  // The ASSERT ends this helper and not the calling test, which goes on with the row unfilled.
  void typeInto(EditPersonInfoVC& form, int index, const std::string& text) {
    auto cell = row(form, index);
    ASSERT_TRUE(cell);
    h.type(cell->fieldDetail(), text);
  }

  // Takes a head picture with the camera and waits for its upload.
  void uploadHead(EditPersonInfoVC& form) {
    const std::string path = h.sandboxRoot() + "/head.jpg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is queued.
    std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(40, 40, ui::Color::red()), 0.9);
    // The picture has to be waiting before takePicture() is called further down.
    ui::MediaLibrary::shared()->queueCameraPhoto(path);
    ASSERT_TRUE(h.tap(form.btnHead()));
    ASSERT_TRUE(form.headSheet() && form.headSheet()->isVisible());
    form.headSheet()->simulateClick(form.headSheet()->buttonIndex(head_image_pick::kUseCamera));
    auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(h.presented());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->allowsEditing());
    ASSERT_TRUE(camera->takePicture());
    // First lets the camera's dismissal run its time, then waits for the upload to be answered, so
    // the next save already sees the picture.
    h.advance(ui::ViewController::kPresentDuration);
    settle();
  }

  // Taps save and returns whether that toast shows (and lets it go).
  bool saveShows(EditPersonInfoVC& form, const std::string& toast) {
    // The toast is looked for before the clock moves on. The second that follows lets it fade, so
    // that it can't be taken for the answer to the next save.
    h.tap(form.btnSave());
    settle();
    const bool shown = h.overlays().showing(toast);
    h.advance(1);
    return shown;
  }

  std::shared_ptr<AlbumHandlers> albums;
};

// Each title is checked against the static rules and then on a real cell. Near-identical titles
// part ways: 个人签名 takes 60 units while 个性签名 takes 1000. The contact title carries a colon that its
// placeholder does not.
TEST(AddCustomerCellRules, TheFirstMatchingRuleOnTheTitleDecides) {
  struct Case {
    const char* title;
    std::int64_t limit;
    ui::KeyboardType keyboard;
    const char* placeholder;
    bool picked;
  } cases[] = {
      {"昵称", 20, ui::KeyboardType::Default, "请输入个性，吸引人的昵称", false},
      {"个人签名", 60, ui::KeyboardType::Default, "请输入个人签名", false},
      {"个性签名", 1000, ui::KeyboardType::Default, "请输入个性签名", false},
      {"联系方式:", 11, ui::KeyboardType::NumberPad, "请输入联系方式", false},
      {"出生日期", 60, ui::KeyboardType::Default, "请选择", true},
      {"性格类型", 60, ui::KeyboardType::Default, "请选择", true},
      {"兴趣话题", 60, ui::KeyboardType::Default, "请选择", true},
      {"邀请码", 60, ui::KeyboardType::Default, "推荐人ID(可不填)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto style = AddCustomerCell::cellEditStytle(c.title);
    EXPECT_EQ(style.limitCount, c.limit);
    EXPECT_EQ(style.keyboardType, c.keyboard);
    EXPECT_EQ(AddCustomerCell::textPlaceHolderWithTitle(c.title), c.placeholder);
    EXPECT_EQ(AddCustomerCell::isPickedTitle(c.title), c.picked);
    auto cell = foundation::make<AddCustomerCell>();
    cell->setUpTitle(c.title, 100, "", false);
    EXPECT_EQ(cell->fieldDetail()->keyboardType(), c.keyboard) << "the row's text view gets the keyboard";
  }
  // An empty nickname row has the plain height of 44.
  EXPECT_EQ(AddCustomerCell::cellHeightWith("昵称", ""), 44);
}

// Walks the form from empty to complete. Every refused save names the first thing still missing,
// and one item is filled in before the next try, so the order of the checks is pinned: head
// picture, nickname, birthday, signature, character type, topics.
TEST_F(ProfileForm, TheSixChecksRunInOrderAndASaveLogsTheUserIn) {
  UserModel::SaveLogIN(false);
  start(false);
  settle();
  // The app starts on a navigation controller here because the user is logged out. The end of the
  // test expects another root in its place.
  auto loginStack = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
  ASSERT_TRUE(loginStack);
  auto form = foundation::make<EditPersonInfoVC>();
  loginStack->pushViewController(form, false);
  settle();
  h.runUntilIdle();
  EXPECT_TRUE(received(kMyInfoPath).empty()) << "no own profile before a login";
  EXPECT_EQ(form->rows(), (std::vector<std::string>{"昵称", "出生日期", "个人签名", "性格类型", "兴趣话题"}));

  EXPECT_TRUE(saveShows(*form, "请设置头像"));
  uploadHead(*form);
  EXPECT_EQ(albums->uploadedTypes(), std::vector<std::string>{"1"});
  EXPECT_TRUE(saveShows(*form, "请输入昵称"));
  typeInto(*form, 0, "小雨");
  EXPECT_TRUE(saveShows(*form, "请设置出生日期"));
  h.select(form->tableView(), {0, 1});
  ASSERT_TRUE(form->datePicker()->isShown());
  // With no birthday set yet the picker opens on this date.
  EXPECT_EQ(foundation::DateFormatter("yyyy-MM-dd").string(form->datePicker()->picker()->date()), "1990-01-01");
  form->datePicker()->picker()->simulateSelection(*foundation::DateFormatter("yyyy-MM-dd").date("1993-02-03"));
  h.tap(form->datePicker()->btnSure());
  EXPECT_TRUE(saveShows(*form, "请设置个性签名"));
  typeInto(*form, 2, "爱笑");
  EXPECT_TRUE(saveShows(*form, "请设置性格类型"));
  // Character type and topics arrive in two posts of the same notification, so a post has to leave
  // alone the fields it doesn't carry. The complete request below would lack one of them
  // otherwise.
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserFlags,
                                                      Value{{"user_type_text", "温柔"}, {"user_type_id", "7"}});
  EXPECT_TRUE(saveShows(*form, "请设置兴趣话题"));
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserFlags, Value{{"hobby", "旅行"}});
  // The six refused saves were stopped in the form, before any request went out.
  EXPECT_TRUE(received(kUpdateInfoPath).empty());

  h.tap(form->btnSave());
  settle();
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(withoutCommon(sent[0]), (Value{{"head_image", "album/1.jpg"},
                            {"nick_name", "小雨"},
                            {"birthday", "1993-02-03"},
                            {"signature", "爱笑"},
                            {"user_type_text", "温柔"},
                            {"user_type_id", "7"},
                            {"hobby", "旅行"}}))
      << "a form opened without a sex sends none";
  // The accepted save does the work of a login: it sets the flag, logs in to chat once, reports
  // the online state once and swaps the root for the tab bar.
  EXPECT_TRUE(UserModel::logInState());
  EXPECT_EQ(chat->logIns, 1);
  const auto online = received(kOnlineStatePath);
  ASSERT_EQ(online.size(), 1u);
  EXPECT_EQ(withoutCommon(online[0].paramValues()), (Value{{"state", "1"}, {"online_kind", "1"}, {"push_opened", "1"}}));
  EXPECT_TRUE(std::dynamic_pointer_cast<CusTabBarController>(h.window().rootViewController()));
}

// Here the user is logged in, so the profile is fetched and fills the form. Topics that nobody
// touched go out with the save as they were loaded.
TEST_F(ProfileForm, TheLoadedProfileFillsTheRowsAndAPresetSexIsSent) {
  auto form = foundation::make<EditPersonInfoVC>();
  form->setSex(2);
  push(form);
  EXPECT_EQ(form->dicValue()["昵称"], "小红");
  EXPECT_EQ(form->dicValue()["出生日期"], "1995-05-05");
  EXPECT_EQ(form->dicValue()["性格类型"], "开朗");
  EXPECT_EQ(row(*form, 0)->fieldDetail()->text(), "小红");
  EXPECT_FALSE(row(*form, 1)->fieldDetail()->isUserInteractionEnabled()) << "a picked row takes no touches";

  // No way back: the left button does nothing.
  auto left = form->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(left);
  form->btnLeftClicked();
  h.advance(1);
  EXPECT_EQ(h.top(), form);

  uploadHead(*form);
  h.tap(form->btnSave());
  settle();
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["sex"], "2");
  EXPECT_EQ(sent[0]["hobby"], "电影");
  // The form isn't marked as coming from an outside account, so the invite code field is left out
  // altogether instead of being sent empty.
  EXPECT_FALSE(sent[0].contains("master_id"));
}

// An ideograph counts as two units and a Latin letter as one. Ten ideographs make 20 and fill the
// nickname; an eleventh would make 22. In the signature 60 letters fill the limit of 60.
TEST_F(ProfileForm, TheNicknameTakesTwentyUnitsAndChineseInputIsCutOnlyOnceCommitted) {
  UserModel::SaveLogIN(false);
  auto form = push(foundation::make<EditPersonInfoVC>());
  auto nickname = row(*form, 0)->fieldDetail();
  h.type(nickname, repeatText("字", 10));
  // type() returning 0 means that nothing of the text was taken.
  EXPECT_EQ(h.type(nickname, "字"), 0u) << "the 11th ideograph is refused";
  EXPECT_EQ(form->dicParameter()["nick_name"], repeatText("字", 10));

  auto signature = row(*form, 2)->fieldDetail();
  h.type(signature, repeatText("a", 60));
  EXPECT_EQ(h.type(signature, "b"), 0u);
  EXPECT_EQ(form->dicValue()["个人签名"], repeatText("a", 60));
}

TEST_F(ProfileForm, EditingARowBelowTheVisiblePartScrollsItsCaretIntoView) {
  UserModel::SaveLogIN(false);
  auto form = push(foundation::make<EditPersonInfoVC>());
  auto table = form->tableView();
  // The table is made short so that the third row's caret lies in the part the keyboard will
  // cover.
  table->setFrame({0, 0, table->frame().width(), 400});
  auto signature = row(*form, 2);
  ASSERT_TRUE(signature);
  // Computed afresh on every call, since the caret moves with typing and the row may move as the
  // table lays itself out again.
  const auto caretInTable = [&] {
    return signature->fieldDetail()->convertRectTo(signature->fieldDetail()->caretRect(), table.get());
  };
  table->setContentOffset({0, 0}, false);
  // Below what the keyboard leaves of the table.
  ASSERT_GT(caretInTable().maxY(), table->bounds().height() - ui::Screen::kKeyboardHeight - 20);
  ASSERT_TRUE(signature->fieldDetail()->becomeFirstResponder());
  h.advance(1);
  EXPECT_GT(table->contentOffset().y, 0);
  EXPECT_TRUE(signature->rectVisible(caretInTable()));

  // Typing on keeps the caret in view as the row grows.
  const double before = table->contentOffset().y;
  // 58 letters and a line break stay below the signature's limit of 60, so the text is not refused
  // for its length, and the break puts the caret on a new line.
  h.type(signature->fieldDetail(), repeatText("a", 58) + "\n");
  h.advance(1);
  EXPECT_TRUE(signature->rectVisible(caretInTable()));
  EXPECT_GE(table->contentOffset().y, before);
}

// In this mode the form is presented over the running app. A save therefore has to dismiss it and
// leave the root controller as it was, while chat is still logged in.
TEST_F(ProfileForm, CompletionModeGoesAwayAndKeepsTheMainScreens) {
  auto own = profiles->ownProfile();
  // Set before the form loads, so the save passes the picture check without an upload and sends
  // this stored path.
  own["head_image_value"] = "head/9.jpg";
  profiles->setOwnProfile(own);
  auto form = foundation::make<EditPersonInfoVC>();
  form->setIsNeedFill(true);
  auto navigation = foundation::make<ui::NavigationController>(form);
  below->presentViewController(navigation, false);
  settle();
  h.runUntilIdle();
  const auto root = h.window().rootViewController();
  h.tap(form->btnSave());
  settle();
  ASSERT_EQ(updates().size(), 1u);
  EXPECT_EQ(updates()[0]["head_image"], "head/9.jpg");
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(below->presentedViewController());
  EXPECT_EQ(h.window().rootViewController(), root);
  EXPECT_EQ(chat->logIns, 1);
}

// The outside account's name serves as the nickname without any typing, and the form grows a sixth
// row, index 5, for the invite code.
TEST_F(ProfileForm, AnOutsideAccountNamesTheNicknameAndMayGiveAnInviteCode) {
  UserModel::SaveLogIN(false);
  auto form = foundation::make<EditPersonInfoVC>();
  services::SocialAccount account;
  account.userName = "QQ小鱼";
  form->setSnsAccount(account);
  form->setIsThird(true);
  form->setSex(1);
  push(form);
  ASSERT_EQ(form->rows().back(), "邀请码");
  EXPECT_EQ(form->dicParameter()["nick_name"], "QQ小鱼");
  uploadHead(*form);
  form->reloadDate("1990-01-01");
  typeInto(*form, 2, "嗨");
  // One post may carry character type and topics together.
  foundation::NotificationCenter::defaultCenter().post(
      kNotificationGetUserFlags, Value{{"user_type_text", "温柔"}, {"user_type_id", "7"}, {"hobby", "旅行"}});
  auto invite = row(*form, 5)->fieldDetail();
  h.type(invite, "9");
  invite->simulateDeleteBackward();
  h.tap(form->btnSave());
  settle();
  ASSERT_EQ(updates().size(), 1u);
  EXPECT_EQ(updates()[0]["master_id"], "") << "typed and emptied again, it is sent empty";
  EXPECT_EQ(updates()[0]["sex"], "1");
  EXPECT_TRUE(foundation::UserDefaults::standard().boolFor("LOGIN_THIRD_PLATFORM"));
}

// The update itself is sent, but none of the login steps follow: no flag, no chat login, no online
// state. The form then goes back to the screen below it.
TEST_F(ProfileForm, AfterAFailedSignUpLoginASaveDoesNotCountAsALogin) {
  UserModel::SaveLogIN(false);
  auto own = profiles->ownProfile();
  auto form = foundation::make<EditPersonInfoVC>();
  form->setLoginFailed(true);
  push(form);
  uploadHead(*form);
  typeInto(*form, 0, "新人");
  form->reloadDate("1990-01-01");
  typeInto(*form, 2, "嗨");
  foundation::NotificationCenter::defaultCenter().post(
      kNotificationGetUserFlags, Value{{"user_type_text", "温柔"}, {"user_type_id", "7"}, {"hobby", "旅行"}});
  h.tap(form->btnSave());
  settle();
  ASSERT_EQ(updates().size(), 1u);
  h.advance(1);
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_EQ(chat->logIns, 0);
  EXPECT_TRUE(received(kOnlineStatePath).empty());
  EXPECT_EQ(h.top(), below);
}

}  // namespace
