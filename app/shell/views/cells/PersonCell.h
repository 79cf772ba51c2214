#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/views/CharmView.h"
#include "app/shell/views/FlagsView.h"
#include "app/shell/views/GuardView.h"
#include "app/shell/views/LevelView.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class HomeUsers;
class PersonInfoModel;

// The row of one user, from the layout file "PersonCell", which holds three layouts of it:
//   - the list layout (first object, reuse identifier kListIdentifier), a row 100 high of the
//     people lists, filled from a listed user by setHomePerson (and setLastOnlineTime);
//   - the header layout (second object), the block at the top of another user's page, filled
//     from the profile by setPersonInfo, which sizes the cell to its content;
//   - the detail layout (third object, reuse identifier kDetailIdentifier), one labelled data
//     row of that page (setUpLine, setDetailHobby, setListCertImg, setLevelWithLevel).
// Views from the layout file are held weakly (the cell's tree owns them); the others are made
// on first need, held here and kept while the cell is reused. Main thread only.
class PersonCell : public ui::TableViewCell {
  FOUNDATION_CLASS(PersonCell)

 public:
  static constexpr const char* kLayoutName = "PersonCell";
  static constexpr const char* kListIdentifier = "PersonCell";
  static constexpr const char* kDetailIdentifier = "PersonCell2";
  static constexpr double kListRowHeight = 100;

  // Registers the layout file "PersonCell" (discovery::registerClasses).
  static void registerLayout();

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  // List layout.
  void setHomePerson(const HomeUsers& user);
  // For VIP viewers, the time the user was last online in place of the tags.
  void setLastOnlineTime(const HomeUsers& user);
  // On one line: tags that do not fit are left out.
  void setFlags(const std::vector<std::string>& flags);

  // Header layout.
  void setPersonInfo(const PersonInfoModel& info);
  // The certified mark beside the badges.
  void setCertImg(bool certified);
  // The follow-state picture of btnAdd alone.
  void setAddImg(const PersonInfoModel& info);

  // Detail layout.
  void setUpLine(double x);
  // Wrapping onto several lines.
  void setDetailHobby(const std::vector<std::string>& hobbies);
  void setListCertImg(bool certified);
  void setLevelWithLevel(std::int64_t level);
  void setGrade(std::int64_t grade);

  std::shared_ptr<ui::ImageView> imgHead() const { return imgHead_.lock(); }
  std::shared_ptr<ui::Label> labelName() const { return labelName_.lock(); }
  std::shared_ptr<ui::Label> labelAge() const { return labelAge_.lock(); }
  std::shared_ptr<ui::ImageView> imgSex() const { return imgSex_.lock(); }
  std::shared_ptr<ui::Label> labelDetail() const { return labelDetail_.lock(); }
  std::shared_ptr<ui::Label> labelGold() const { return labelGold_.lock(); }
  std::shared_ptr<ui::ImageView> imgGold() const { return imgGold_.lock(); }
  std::shared_ptr<ui::Button> btnAdd() const { return btnAdd_.lock(); }
  std::shared_ptr<ui::ImageView> imgVip() const { return imgVip_.lock(); }
  std::shared_ptr<ui::ImageView> imgVoice() const { return imgVoice_.lock(); }
  std::shared_ptr<ui::ImageView> imgLine() const;
  const std::shared_ptr<ui::ImageView>& viewGrade() const { return viewGrade_; }
  const std::shared_ptr<ui::Label>& labelLastTime() const { return labelLastTime_; }
  const std::shared_ptr<FlagsView>& flagView() const { return flagView_; }
  const std::shared_ptr<LevelView>& levelView() const { return levelView_; }
  const std::shared_ptr<GuardView>& guardView() const { return guardView_; }
  const std::shared_ptr<ui::ImageView>& imgCert() const { return imgCert_; }
  const std::shared_ptr<CharmView>& charmView() const { return charmView_; }

 private:
  // The layout file's views of one layout; the ones a layout lacks stay empty.
  struct Outlets {
    std::shared_ptr<ui::ImageView> imgHead;
    std::shared_ptr<ui::Label> labelName;
    std::shared_ptr<ui::Label> labelAge;
    std::shared_ptr<ui::ImageView> imgSex;
    std::shared_ptr<ui::Label> labelDetail;
    std::shared_ptr<ui::Label> labelGold;
    std::shared_ptr<ui::ImageView> imgGold;
    std::shared_ptr<ui::Button> btnAdd;
    std::shared_ptr<ui::ImageView> imgVip;
    std::shared_ptr<ui::ImageView> imgVoice;
    std::shared_ptr<ui::ImageView> imgLine;
  };
  static std::shared_ptr<PersonCell> listLayout();
  static std::shared_ptr<PersonCell> headerLayout();
  static std::shared_ptr<PersonCell> detailLayout();
  void connect(const Outlets& outlets);
  // W of the layouts: the main screen's width.
  static double screenWidth();

  // imgLine, made at (0, 99.5, W, 0.5) when the layout has none, on top of the content.
  ui::ImageView& ensureImgLine();
  // The picture of the follow state: both ways, one way, none.
  static const char* followPicture(const PersonInfoModel& info);

  std::weak_ptr<ui::ImageView> imgHead_;
  std::weak_ptr<ui::Label> labelName_;
  std::weak_ptr<ui::Label> labelAge_;
  std::weak_ptr<ui::ImageView> imgSex_;
  std::weak_ptr<ui::Label> labelDetail_;
  std::weak_ptr<ui::Label> labelGold_;
  std::weak_ptr<ui::ImageView> imgGold_;
  std::weak_ptr<ui::Button> btnAdd_;
  std::weak_ptr<ui::ImageView> imgVip_;
  std::weak_ptr<ui::ImageView> imgVoice_;
  std::weak_ptr<ui::ImageView> layoutImgLine_;

  std::shared_ptr<ui::ImageView> viewGrade_;
  std::shared_ptr<ui::Label> labelLastTime_;
  std::shared_ptr<FlagsView> flagView_;
  std::shared_ptr<LevelView> levelView_;
  std::shared_ptr<GuardView> guardView_;
  std::shared_ptr<ui::ImageView> imgLine_;
  std::shared_ptr<ui::ImageView> imgCert_;
  std::shared_ptr<CharmView> charmView_;
};
