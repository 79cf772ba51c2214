#pragma once

#include <memory>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

// An explanation page: one tall picture, scaled to the screen width, that the user scrolls. The
// opener chooses it by its title: "收徒说明", "经验值说明" or, with no title, "等级说明". Any
// other title shows over an empty page. Main thread only.
class MactutorialViewController : public BaseViewController, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(MactutorialViewController)

 public:
  static constexpr const char* kLevelTitle = "等级说明";
  static constexpr const char* kLevelPicture = "level_introduce";

  // Pushes the page of that title over the opener, the tab bar hidden; nothing without a
  // navigation controller.
  static void showGuide(ui::ViewController& opener, const std::string& title);
  // The picture of a page title; "" for a title no page has.
  static std::string pictureOf(const std::string& title);

  void viewDidLoad() override;

  void setTitleStr(std::string title) { titleStr_ = std::move(title); }
  const std::string& titleStr() const { return titleStr_; }
  const std::shared_ptr<ui::ScrollView>& scrollviewMain() const { return scrollviewMain_; }
  const std::shared_ptr<ui::ImageView>& imageMain() const { return imageMain_; }

 private:
  std::string titleStr_;
  std::shared_ptr<ui::ScrollView> scrollviewMain_;
  std::shared_ptr<ui::ImageView> imageMain_;
};
