#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/share.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

// The panel of share targets that slides up from the bottom of the key window, over a dark
// cover (tag kCoverTag) that closes it when tapped. It offers only the targets the phone has
// (WeChat friend and moments while WeChat is installed, QQ friend while QQ is), centred in a
// row, and hands the chosen target's title to the opener's block before it closes. Main
// thread only; the key window owns the panel.
class ShareView : public ui::View {
  FOUNDATION_CLASS(ShareView)

 public:
  static constexpr int kCoverTag = 100;
  static constexpr int kTitleTag = 10;
  static constexpr double kBarHeight = 120;
  static constexpr double kItemWidth = 60;
  static constexpr double kItemHeight = 80;
  static constexpr double kItemGap = 25;
  static constexpr double kSlideDuration = 0.15;

  struct Target {
    const char* title;
    const char* image;
    services::ShareTarget target;
  };
  // Every target in its order: "微信好友", "朋友圈", "QQ好友".
  static const std::vector<Target>& targets();
  // The target of a title; null for a title no target has.
  static const Target* targetTitled(const std::string& title);

  using Clicked = std::function<void(const std::string& title)>;

  using ui::View::View;

  // Opens a new panel in place of any open one; null without a key window.
  static std::shared_ptr<ShareView> ShareViewClicked(Clicked clicked);

  void createButtons();
  std::shared_ptr<ui::View> messageView(ui::Rect frame, const std::string& title, int tag, const std::string& imgName);
  void btnClicked(ui::Button& button);
  void hiddenShareView();

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const ui::Rect& hiddenFrame() const { return hiddenFrame_; }

 private:
  std::shared_ptr<ui::View> viewBottom_;
  Clicked clicked_;
  ui::Rect hiddenFrame_;
  bool closing_ = false;
};
