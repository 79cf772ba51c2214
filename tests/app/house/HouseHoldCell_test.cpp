/*
 * Checks how the house cell fills itself from a model, in its three layout forms: detail header,
 * invitation and list row. Each test loads one form by index, hands it a model parsed from a JSON
 * text and reads back the texts, pictures, hidden flags and frames. No server answer is scripted
 * here, so the JSON in a test is the whole input. The partner fields decide between the invite
 * button and the couple's block, and the level decides whether an upgrade is offered.
 */
#include "app/house/HouseHoldCell.h"

#include <gtest/gtest.h>

#include "app/house/HouseInviteItems.h"
#include "app/house/HouseItems.h"
#include "app/shell/models/HouseDetailMD.h"
#include "platform/foundation/json.h"
#include "platform/ui/web_image.h"
#include "tests/app/house/house_fixture.h"

namespace {

class HouseRow : public HouseScreens {
 protected:
  // The model goes through the same dictionary parsing as a server answer, so a list row test also
  // covers the model's own corrections, such as the bounds on the level. The parse result is
  // unwrapped unchecked: the JSON must be valid.
  std::shared_ptr<HouseHoldCell> listRow(const char* json) {
    auto row = HouseHoldCell::load(HouseHoldCell::kListIndex);
    row->setHouseListModel(*HouseItems::modelObjectWithDictionary(foundation::json::parse(json).value()));
    return row;
  }
  // The detail form takes a different model from the list form, with its own keys: the level is
  // "house_level" here and "level" in a list row.
  std::shared_ptr<HouseHoldCell> detailRow(const char* json) {
    auto row = HouseHoldCell::load(HouseHoldCell::kDetailIndex);
    row->setModel(*HouseDetailMD::modelObjectWithDictionary(foundation::json::parse(json).value()));
    return row;
  }
  // A button without an image gives an empty text, so a missing picture can be compared like a
  // name.
  static std::string picture(const ui::Button& button) { return button.image() ? button.image()->name() : ""; }
};

TEST_F(HouseRow, TheLayoutHoldsThreeFormsUnderTheirIdentifiers) {
  EXPECT_EQ(HouseHoldCell::load(HouseHoldCell::kDetailIndex)->reuseIdentifier(), "HouseHoldCell");
  EXPECT_EQ(HouseHoldCell::load(HouseHoldCell::kInviteIndex)->reuseIdentifier(), "HouseHoldCell1");
  EXPECT_EQ(HouseHoldCell::load(HouseHoldCell::kListIndex)->reuseIdentifier(), "HouseHoldCell2");
  // The layout has forms 0 to 2 in use here; an index past them yields a null cell instead of a
  // failure.
  EXPECT_FALSE(HouseHoldCell::load(3));
}

// Two fields give three states. Partner 0 means nobody was asked, partner 9 without agreement
// means the answer is pending, and partner 9 with agreement means a couple. The invite button and
// the couple's block are never shown together, which is why one flag per case checks both.
TEST_F(HouseRow, TheInviteButtonAndTheCoupleFollowThePartner) {
  struct Case {
    const char* house;
    bool inviteShown;
    const char* title;
  } cases[] = {
      {R"({"house_id": 1, "partner_id": 0, "is_agree_invite": 0})", true, "邀请另一半"},
      {R"({"house_id": 1, "partner_id": 9, "is_agree_invite": 0})", true, "等待对方同意"},
      {R"({"house_id": 1, "partner_id": 9, "is_agree_invite": 1})", false, nullptr},
  };
  for (const auto& c : cases) {
    auto row = listRow(c.house);
    EXPECT_EQ(!row->btnInvent()->isHidden(), c.inviteShown) << c.house;
    EXPECT_EQ(row->coupleBlock()->isHidden(), c.inviteShown) << c.house;
    // The third case hides the button, so its title is left unchecked.
    if (c.title) {
      EXPECT_EQ(row->btnInvent()->title(), c.title) << c.house;
    }
    // The button stays enabled while an answer is pending; the list screen answers that tap with a
    // message.
    EXPECT_TRUE(row->btnInvent()->isUserInteractionEnabled());
  }
}

TEST_F(HouseRow, AListHouseShowsItsPictureLevelValueAndMembers) {
  auto row = listRow(R"({"house_id": 4, "house_kind": 3, "level": 12, "contribute_value": 345.8, "house_name": "小窝",
                         "creator_nick_name": "阿明", "partner_nick_name": "阿红", "creator_contribute_value": 200,
                         "partner_id": 9, "is_agree_invite": 1, "creator_head_image": "http://127.0.0.1:1/a.jpg"})");
  // The item says level 12, but the model reads it as 11, and both the picture name and the level
  // label use the corrected value. Kind 3 supplies the "european" part.
  EXPECT_EQ(picture(*row->btnHouse()), "european_11");
  EXPECT_EQ(row->labelLevel()->text(), "LV11");
  // The fraction is cut off, not rounded: 345.8 shows as 345.
  EXPECT_EQ(row->labelValue()->text(), "345");
  EXPECT_EQ(row->labelName()->text(), "小窝");
  EXPECT_EQ(row->labelOwner()->text(), "阿明");
  EXPECT_EQ(row->labelParnter()->text(), "阿红");
  EXPECT_EQ(row->labOwnerCtrb()->text(), "200");
  EXPECT_EQ(ui::WebImage::url(*row->btnOwner()), "http://127.0.0.1:1/a.jpg");
  EXPECT_TRUE(row->btnUpgrade()->isHidden()) << "level 11 is the top";
  EXPECT_TRUE(row->btnBuy()->isHidden());
  const ui::Rect left = row->viewLeft()->frame();
  // The left half is (300 - 26) * 0.5 = 137 wide and the right half starts 10 further on. The
  // couple's block is 130 wide, so centring it in the left half puts it at 3.5.
  EXPECT_EQ(left.width(), (300 - 26) * 0.5);
  EXPECT_EQ(row->viewRight()->frame().minX(), left.maxX() + 10);
  const ui::Rect couple = row->coupleBlock()->frame();
  EXPECT_EQ(couple.width(), 2 * 50 + 20 + 10);
  EXPECT_EQ(couple.minX(), (left.width() - couple.width()) * 0.5);
  // Level 10 is the highest that still offers an upgrade, the counterpart of the level 11 row
  // above.
  EXPECT_FALSE(listRow(R"({"house_id": 4, "level": 10})")->btnUpgrade()->isHidden());
}

// House id -1 marks the row that sells a new house. It has no owner data, so the signed-in user's
// own name and picture stand in, and the invite button is shown but disabled because there is no
// house to invite anybody to.
TEST_F(HouseRow, ThePlaceholderOffersANewHouseToTheUserAlone) {
  auto row = listRow(R"({"house_id": "-1"})");
  EXPECT_FALSE(row->btnBuy()->isHidden());
  EXPECT_TRUE(row->btnUpgrade()->isHidden());
  EXPECT_TRUE(row->coupleBlock()->isHidden());
  EXPECT_EQ(row->labelName()->text(), "爱情公寓");
  EXPECT_EQ(row->labelOwner()->text(), kNickName);
  EXPECT_EQ(ui::WebImage::url(*row->btnOwner()), pictureURL("me.jpg"));
  EXPECT_EQ(row->btnInvent()->title(), "邀请另一半");
  EXPECT_FALSE(row->btnInvent()->isUserInteractionEnabled());
  EXPECT_EQ(picture(*row->btnHouse()), "") << "kind 0 names no picture";
}

TEST_F(HouseRow, TheDetailHeaderShowsTheInviteOrThePartnersShare) {
  auto waiting = detailRow(R"({"partner_id": 0, "is_agree_invite": 0, "house_level": 11, "house_kind": 1})");
  // The label itself is not hidden; its parent view is, which takes the rest of the partner's
  // block with it.
  EXPECT_TRUE(waiting->labParnterCtrb()->superview()->isHidden());
  EXPECT_FALSE(waiting->btnInvent()->isHidden());
  EXPECT_EQ(waiting->btnInvent()->title(), "邀请另一半");
  EXPECT_TRUE(waiting->btnUpgrade()->isHidden());
  EXPECT_EQ(waiting->labelName()->text(), "爱情公寓");
  EXPECT_EQ(picture(*waiting->btnHouse()), "modern_11");

  // Level 10 is one below the top, so the upgrade button returns, while the agreed partner swaps
  // the invite button for the share.
  auto together = detailRow(R"({"partner_id": 9, "is_agree_invite": 1, "house_level": 10, "partner_contribute_value": 30})");
  EXPECT_FALSE(together->labParnterCtrb()->superview()->isHidden());
  EXPECT_TRUE(together->btnInvent()->isHidden());
  EXPECT_FALSE(together->btnUpgrade()->isHidden());
  EXPECT_EQ(together->labParnterCtrb()->text(), "30");
  EXPECT_EQ(together->labelLevel()->text(), "LV10");
}

TEST_F(HouseRow, ALongNameEndsTwentyFivePointsBeforeThePicture) {
  auto row = detailRow(R"({"house_name": "一个非常非常非常非常非常长的公寓名称"})");
  // The label starts at 15 and stops 10 before the right view, so a long name gets that view's
  // left edge minus 25 as its width. Changing either margin alone breaks this sum.
  EXPECT_EQ(row->labelName()->frame().maxX(), row->viewRight()->frame().minX() - 10);
  EXPECT_EQ(row->labelName()->frame().minX(), 15);
  auto shortName = detailRow(R"({"house_name": "家"})");
  // A name that fits does not fill the space: the label is its text width of 20 plus 5.
  EXPECT_EQ(shortName->labelName()->frame().width(), 20 + 5);
}

TEST_F(HouseRow, AnInvitationShowsTheInviterAndTheOfferedHouse) {
  auto row = HouseHoldCell::load(HouseHoldCell::kInviteIndex);
  auto invitation = HouseInviteItems::modelObjectWithDictionary(
      foundation::json::parse(R"({"nick_name": "阿红", "head_image": "http://127.0.0.1:1/r.jpg", "house_kind": 2, "house_level": 3})").value());
  row->setInviteModel(*invitation);
  // The invitation form reuses the label that holds the owner's contribution in a list row; here
  // it carries the inviter's name.
  EXPECT_EQ(row->labOwnerCtrb()->text(), "阿红");
  EXPECT_EQ(picture(*row->btnHouse()), "chiniese_3");
  // The house picture is placed after the reject button, so its position depends on that button's
  // frame being set first.
  EXPECT_EQ(row->viewRight()->frame().minX(), row->btnReject()->frame().maxX() + 15);
}

}  // namespace
