/*
 * Fills the three layouts of one cell class from parsed server replies and checks texts, pictures
 * and frames. Layout 0 takes a listed user, layout 1 a profile and layout 2 single detail rows,
 * each through its own setters. Some results also depend on the signed-in viewer, a shared model
 * that viewerVip() replaces before the cell is filled. Many frames are computed from the text
 * before them, so a change of font or gap moves several expected numbers at once.
 */
#include "app/shell/views/cells/PersonCell.h"

#include <gtest/gtest.h>

#include "app/shell/models/HomeUsers.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/ui/nib.h"
#include "platform/ui/web_image.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::Value;

// A missing image gives an empty name, so a check fails with a readable difference and not with a
// null access.
std::string imageName(const std::shared_ptr<ui::Image>& image) { return image ? image->name() : ""; }

std::vector<std::string> shownTags(const FlagsView& flags) {
  std::vector<std::string> tags;
  for (const auto& subview : flags.subviews()) {
    // Other kinds of subviews are skipped; the order of the labels is the order in which they were
    // added.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(subview)) tags.push_back(label->text());
  }
  return tags;
}

class PersonRow : public Screens {
 protected:
  // The layout of that index in the file "PersonCell".
  static std::shared_ptr<PersonCell> layout(size_t index) {
    const auto objects = ui::Nib::load(PersonCell::kLayoutName);
    return index < objects.size() ? std::dynamic_pointer_cast<PersonCell>(objects[index]) : nullptr;
  }
  static std::shared_ptr<HomeUsers> user(const Value& reply) { return HomeUsers::modelObjectWithDictionary(reply); }
  static std::shared_ptr<PersonInfoModel> profile(const Value& reply) {
    return PersonInfoModel::modelObjectWithDictionary(reply);
  }
  // The viewer's id is 500 in each test that calls this. A profile with user_id 500 is therefore
  // the viewer's own page, and one with 7 is somebody else's.
  static void viewerVip(double vipLevel) {
    auto viewer = foundation::make<UserModel>();
    viewer->setUserID("500");
    viewer->setVipLevel(vipLevel);
    UserModel::reloadWithModel(*viewer);
  }
};

TEST_F(PersonRow, TheFileHoldsThreeLayouts) {
  const auto objects = ui::Nib::load(PersonCell::kLayoutName);
  ASSERT_EQ(objects.size(), 3u);
  auto list = std::dynamic_pointer_cast<PersonCell>(objects[0]);
  auto detail = std::dynamic_pointer_cast<PersonCell>(objects[2]);
  ASSERT_TRUE(list && detail && std::dynamic_pointer_cast<PersonCell>(objects[1]));
  EXPECT_EQ(list->reuseIdentifier(), "PersonCell");
  EXPECT_EQ(detail->reuseIdentifier(), "PersonCell2");
  ASSERT_TRUE(list->imgLine());
  // The line is half a point high and starts at 99.5, so it ends at 100. It begins 15 points in
  // but keeps the full width of 320.
  EXPECT_EQ(list->imgLine()->frame(), (ui::Rect{15, 99.5, 320, 0.5}));
  EXPECT_EQ(imageName(list->imgLine()->image()), "icon_line");
}

TEST_F(PersonRow, TheListLayoutShowsAListedUser) {
  auto cell = layout(0);
  cell->setHomePerson(*user({{"nick_name", "小红"}, {"sex", 2}, {"birthday", "1990-03-02"}, {"signature", "你好"},
                             {"tags", "旅行,音乐"}, {"vip_level", 1}, {"level", 3},
                             {"head_image", "http://img.velqo.cn/7.png"}, {"audio_sign_visit_path", "v.mp3"}}));
  EXPECT_EQ(cell->levelView()->labelName()->text(), "小红");
  EXPECT_EQ(cell->levelView()->labelName()->textColor(), ui::Color::hex("ff0000"));
  EXPECT_FALSE(cell->levelView()->imgVip()->isHidden());
  // The age counts completed years. The harness's clock stands at 1 March 2016, one day before the
  // birthday, so it is 25 and not yet 26.
  EXPECT_EQ(cell->labelAge()->text(), "25岁");
  EXPECT_EQ(imageName(cell->imgSex()->image()), "girl");
  EXPECT_EQ(cell->labelDetail()->text(), "你好");
  EXPECT_EQ(shownTags(*cell->flagView()), (std::vector<std::string>{"旅行", "音乐"}));
  EXPECT_EQ(cell->flagView()->frame(), (ui::Rect{100, 70, 185, 20}));
  EXPECT_EQ(cell->imgHead()->frame(), (ui::Rect{10, 10, 80, 80}));
  EXPECT_EQ(cell->imgHead()->layer().cornerRadius(), 6.18);
  EXPECT_EQ(imageName(cell->imgHead()->image()), "logo") << "the placeholder until the picture arrives";
  EXPECT_EQ(ui::WebImage::url(*cell->imgHead()), "http://img.velqo.cn/7.png");
  EXPECT_EQ(cell->imgVoice()->frame(), (ui::Rect{70, 15, 15, 15}));
  EXPECT_FALSE(cell->imgVoice()->isHidden());
}

TEST_F(PersonRow, AnUnknownSexShowsAsAWomanInTheListAndAManInTheHeader) {
  struct Case {
    double sex;
    const char* listPicture;
    const char* headerPicture;
    const char* defaultName;
  };
  // The two layouts test for opposite values: the list shows a man just for 1, the header a woman
  // just for 2. A sex of 0 therefore differs between them, and the default name goes with the
  // list's picture.
  const Case cases[] = {{0, "girl", "man", "Velqo女神"}, {1, "man", "man", "Velqo男神"}, {2, "girl", "girl", "Velqo女神"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sex);
    auto list = layout(0);
    list->setHomePerson(*user({{"sex", c.sex}}));
    EXPECT_EQ(imageName(list->imgSex()->image()), c.listPicture);
    EXPECT_EQ(list->levelView()->labelName()->text(), c.defaultName);
    auto header = layout(1);
    header->setPersonInfo(*profile({{"sex", c.sex}}));
    EXPECT_EQ(imageName(header->imgSex()->image()), c.headerPicture);
  }
}

TEST_F(PersonRow, AUserWithoutVoiceTagsOrBirthday) {
  auto cell = layout(0);
  cell->setHomePerson(*user({{"nick_name", "阿强"}, {"sex", 1}, {"vip_level", 0}}));
  EXPECT_TRUE(cell->imgVoice()->isHidden());
  EXPECT_TRUE(shownTags(*cell->flagView()).empty());
  EXPECT_EQ(cell->labelAge()->text(), "未知");
  EXPECT_EQ(cell->levelView()->labelName()->textColor(), ui::Color::hex("3c3f41"));
  EXPECT_TRUE(cell->levelView()->imgVip()->isHidden());
  // Two characters of 16 points each make 32.
  EXPECT_EQ(cell->levelView()->frame().width(), 32) << "as wide as the name at 16 points";
}

TEST_F(PersonRow, VipViewersSeeWhenAFriendWasLastOnline) {
  const auto friendUser = user({{"tags", "旅行"}, {"last_activity_time", "2016-03-01 09:55:00"}});
  const auto friendWithoutTime = user({{"tags", "旅行"}});
  auto cell = layout(0);

  // The viewer's level decides here, not the friend's. One cell goes through all three states, as
  // a reused row would, so each step also checks that the previous state was undone.
  viewerVip(1);
  cell->setHomePerson(*friendUser);
  // Called after setHomePerson(), which fills the tags; this call then decides whether the tags or
  // the time is visible.
  cell->setLastOnlineTime(*friendUser);
  ASSERT_TRUE(cell->labelLastTime());
  EXPECT_EQ(cell->labelLastTime()->text(), "最后上线时间: 5分钟前");
  EXPECT_FALSE(cell->labelLastTime()->isHidden());
  EXPECT_TRUE(cell->flagView()->isHidden());
  // The label starts at 100, 70, where the tags also start, so just one of the two may be visible.
  EXPECT_EQ(cell->labelLastTime()->frame(), (ui::Rect{100, 70, 205, 20}));

  cell->setHomePerson(*friendWithoutTime);
  cell->setLastOnlineTime(*friendWithoutTime);
  // For a VIP viewer without a time to show, the label still exists and is hidden.
  EXPECT_TRUE(cell->labelLastTime()->isHidden());
  EXPECT_FALSE(cell->flagView()->isHidden());

  viewerVip(0);
  cell->setHomePerson(*friendUser);
  cell->setLastOnlineTime(*friendUser);
  // For a viewer without VIP the label is gone altogether, so callers have to expect null here.
  EXPECT_FALSE(cell->labelLastTime());
  EXPECT_FALSE(cell->flagView()->isHidden());
  EXPECT_EQ(shownTags(*cell->flagView()), (std::vector<std::string>{"旅行"}));
}

TEST_F(PersonRow, TheHeaderShowsTheCallPriceByItsWholePart) {
  struct Case {
    double chatCoin;
    const char* text;
  };
  // 12.7 is cut to 12, and a price of 0 is shown as a word in place of a number.
  const Case cases[] = {{0, "免费"}, {12.7, "12金币/分钟"}, {30, "30金币/分钟"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto cell = layout(1);
    cell->setPersonInfo(*profile({{"chat_coin", c.chatCoin}}));
    EXPECT_EQ(cell->labelGold()->text(), c.text);
  }
}

TEST_F(PersonRow, TheHeaderIsAsHighAsItsSignature) {
  viewerVip(0);
  auto cell = layout(1);
  // 30 CJK characters at 15 points wrap into two lines of 290 points: 36 high.
  const std::string signature = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  cell->setPersonInfo(*profile({{"nick_name", "小红"}, {"sex", 2}, {"vip_level", 2}, {"birthday", ""},
                                {"signature", signature}, {"user_id", 7}}));
  // The top row is laid out from left to right. The name ends at 15 + 32 = 47, the age starts 5
  // later at 52 and ends at 80, the sex picture starts at 85 and ends at 97, and the badge starts
  // 10 later at 107. The four differ in height but share the middle line y = 30.
  EXPECT_EQ(cell->labelName()->frame(), (ui::Rect{15, 20, 32, 20}));
  EXPECT_EQ(cell->labelName()->textColor(), ui::Color::red());
  EXPECT_EQ(cell->labelAge()->frame(), (ui::Rect{52, 19.5, 28, 21}));
  EXPECT_EQ(cell->imgSex()->frame(), (ui::Rect{85, 24, 12, 12}));
  EXPECT_EQ(cell->imgVip()->frame(), (ui::Rect{107, 21.5, 31.5, 17}));
  EXPECT_FALSE(cell->imgVip()->isHidden());
  EXPECT_EQ(cell->labelDetail()->frame(), (ui::Rect{15, 70, 290, 36}));
  // The height grows from the signature: 70 + 36 + 15 below it gives 121 for its container, which
  // starts at 41, so the row is 41 + 121 = 162 high. The line sits 5 above that end, at 157.
  EXPECT_EQ(cell->labelDetail()->superview()->frame(), (ui::Rect{0, 41, 320, 121}));
  EXPECT_EQ(cell->frame(), (ui::Rect{0, 0, 320, 162}));
  EXPECT_EQ(cell->imgLine()->frame(), (ui::Rect{15, 157, 305, 0.5}));
  EXPECT_EQ(cell->guardView()->frame(), (ui::Rect{217, 0, 83, 93}));
  EXPECT_EQ(imageName(cell->guardView()->btnGuard()->backgroundImage()), "guardian_Bg");
}

TEST_F(PersonRow, TheFollowButtonShowsBothDirectionsAndHidesOnTheOwnPage) {
  viewerVip(0);
  struct Case {
    bool isFans;
    bool isMyFans;
    const char* picture;
  };
  // A follow in one direction gives the same picture whichever side it comes from; two-way and
  // none have their own.
  const Case cases[] = {
      {true, true, "focus_on_3"}, {true, false, "focus_on_2"}, {false, true, "focus_on_2"}, {false, false, "focus_on_0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    auto cell = layout(1);
    cell->setPersonInfo(*profile({{"user_id", 7}, {"is_fans", c.isFans}, {"is_my_fans", c.isMyFans}}));
    EXPECT_EQ(imageName(cell->btnAdd()->image()), c.picture);
    EXPECT_FALSE(cell->btnAdd()->isHidden());
  }
  auto own = layout(1);
  own->setPersonInfo(*profile({{"user_id", 500}}));
  EXPECT_TRUE(own->btnAdd()->isHidden());
}

TEST_F(PersonRow, TheCertifiedMarkFollowsTheVipBadge) {
  viewerVip(0);
  auto vip = layout(1);
  vip->setPersonInfo(*profile({{"nick_name", "小红"}, {"vip_level", 1}}));
  vip->setCertImg(true);
  // The mark needs the badge's final place, so setCertImg() comes after setPersonInfo().
  EXPECT_EQ(vip->imgCert()->frame().x(), vip->imgVip()->frame().maxX() + 5);
  EXPECT_EQ(vip->imgCert()->frame().midY(), vip->imgSex()->frame().midY());
  EXPECT_FALSE(vip->imgCert()->isHidden());

  auto plain = layout(1);
  plain->setPersonInfo(*profile({{"nick_name", "小红"}, {"vip_level", 0}}));
  plain->setCertImg(false);
  // Without VIP the mark moves up to the sex picture and leaves no hole for the hidden badge. It
  // is placed even when it is hidden itself.
  EXPECT_EQ(plain->imgCert()->frame().x(), plain->imgSex()->frame().maxX() + 5);
  EXPECT_TRUE(plain->imgCert()->isHidden());
}

TEST_F(PersonRow, DetailRowsCarryHobbiesMarksAndLevels) {
  auto hobbies = layout(2);
  hobbies->setDetailHobby({"旅行", "美食家", "音乐", "电影", "摄影", "篮球", "游泳", "读书"});
  EXPECT_EQ(hobbies->flagView()->frame().origin, (ui::Point{93, 15}));
  // A single line of tags is 20 high in the list layout. The row grows with the tags: 15 + 45 + 10
  // = 70, where the separator ends.
  EXPECT_EQ(hobbies->flagView()->frame().height(), 45) << "the bubbles wrap onto a second line";
  EXPECT_EQ(hobbies->imgLine()->frame(), (ui::Rect{15, 69.5, 320, 0.5}));

  auto line = layout(2);
  line->setUpLine(15);
  // The argument is the left inset, and the width shrinks with it: 320 - 15 = 305. The line ends
  // at 50.
  EXPECT_EQ(line->imgLine()->frame(), (ui::Rect{15, 49.5, 305, 0.5}));

  auto cert = layout(2);
  cert->setListCertImg(false);
  EXPECT_EQ(imageName(cert->imgCert()->image()), "authentication_no");
  EXPECT_EQ(cert->imgCert()->frame(), (ui::Rect{93, 16, 54, 18}));

  auto level = layout(2);
  level->setLevelWithLevel(25);
  EXPECT_EQ(level->charmView()->labelLV()->text(), "LV 25");
  EXPECT_EQ(imageName(level->charmView()->imgLevel()->image()), "newlv3");
  EXPECT_EQ(level->charmView()->frame().origin, (ui::Point{93, 13}));
}

}  // namespace
