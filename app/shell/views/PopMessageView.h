#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/shell/models/OnLineMD.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

// The launch popup: a square picture card that drops over the key window, configured by the
// remote value "VelqoChat" (OnLineMD). It shows at most once every `day` days ("TIMES_JIANGE"
// keeps the last showing), never while the store-rating switch ("CloseVersion") names the
// running version, and only to a logged-in user when the settings ask for one. A tap on the
// picture opens the VIP or earn-coins page, or hands the link to the caller; every tap closes
// it. Main thread only.
class PopMessageView : public ui::View {
  FOUNDATION_CLASS(PopMessageView)

 public:
  using Clicked = std::function<void(const std::string& link)>;

  static constexpr int kPopTag = 10001;
  static constexpr const char* kConfigName = "VelqoChat";
  static constexpr const char* kLastShownKey = "TIMES_JIANGE";
  static constexpr double kSlideDuration = 0.15;
  static constexpr double kCardTop = 100;

  using ui::View::View;

  // Decides and, when due, builds the popup; null when none is shown.
  static std::shared_ptr<PopMessageView> PopViewClicked(Clicked clicked);
  // Builds and shows the popup whatever the settings say; null without a key window.
  static std::shared_ptr<PopMessageView> GetPopViewWithModel(std::shared_ptr<OnLineMD> model, Clicked clicked);
  // Takes the key window's popup away at once.
  static void RemovePopView();

  void createButtons();
  void btnClicked();
  void tapClicked() { hiddenShareView(); }
  // Slides the card out and fades the popup, then removes it.
  void hiddenShareView();
  void awakeFromNib() override;
  // A tile of that frame: a square picture button on top and the title under it.
  std::shared_ptr<ui::View> messageView(ui::Rect frame, const std::string& title, int tag, const std::string& imgName);

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::Button>& buttonBg() const { return buttonBg_; }
  const std::shared_ptr<ui::Button>& buttonClose() const { return buttonClose_; }
  const std::shared_ptr<OnLineMD>& onLineMD() const { return onLineMD_; }
  void setOnLineMD(std::shared_ptr<OnLineMD> model) { onLineMD_ = std::move(model); }
  const Clicked& clicked() const { return clicked_; }
  void setClicked(Clicked clicked) { clicked_ = std::move(clicked); }
  ui::Rect hiddenFrame() const { return hiddenFrame_; }
  void setHiddenFrame(ui::Rect frame) { hiddenFrame_ = frame; }

 private:
  void openPaidPage(const char* screenClass);

  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::Button> buttonBg_;
  std::shared_ptr<ui::Button> buttonClose_;
  std::shared_ptr<OnLineMD> onLineMD_;
  Clicked clicked_;
  ui::Rect hiddenFrame_;
};
