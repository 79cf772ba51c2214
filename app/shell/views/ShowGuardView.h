#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/shell/views/GuardPanelTexts.h"
#include "app/shell/views/GuardView.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class GiftMD;
class GuardItems;
class GuardMD;

// The two guard panels over the key window (tag 2000, shared with the guard-angel list and
// closed by any toast): a badge over a white panel with a name pill, a text and buttons.
// The guard panel tells the viewer about the viewed user's guard and how to take its place;
// the guard-angel panel offers to become a guard angel. The viewer's choice goes back to
// the opener's blocks, which open the gift picker. A new panel replaces an open one at once.
// Main thread only; the key window owns the panel.
class ShowGuardView : public ui::View {
  FOUNDATION_CLASS(ShowGuardView)

 public:
  static constexpr int kPanelTag = 2000;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr double kPanelWidth = 260;
  static constexpr double kBadgeWidth = 83;
  static constexpr double kBadgeHeight = 93;
  static constexpr double kBadgeOverlap = 41.5;

  using Clicked = std::function<void()>;
  using BottomClicked = std::function<void(int page)>;

  using ui::View::View;

  // The guard panel, from the guard-gift answer completed with the guard's head image, name
  // and id and the viewed user's id. `clicked` answers the upper button, `personClicked` the
  // badge (not on the viewer's own page). Null without a key window.
  static std::shared_ptr<ShowGuardView> ShowGuardPersonViewWithModel(std::shared_ptr<GiftMD> model, Clicked clicked,
                                                                     Clicked personClicked);
  // The guard-angel panel, from the list (null before it answered) and the angel shown.
  // `bottomClicked` gets 1 from the upper button (guard gifts) and 0 from the middle one.
  static std::shared_ptr<ShowGuardView> ShowGuardAngleViewWithModel(std::shared_ptr<GuardMD> model,
                                                                    std::shared_ptr<GuardItems> angel,
                                                                    BottomClicked bottomClicked);

  void hiddenShareView();
  void btnUpClicked();
  void btnMidClicked();
  void btnGuardClicked();

  const GuardPanelTexts& texts() const { return texts_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& panel() const { return panel_; }
  const std::shared_ptr<GuardView>& guardView() const { return guardView_; }
  const std::shared_ptr<ui::Label>& labelPill() const { return labelPill_; }
  const std::shared_ptr<ui::Label>& labelDetail() const { return labelDetail_; }
  // Null when the panel has no such button.
  const std::shared_ptr<ui::Button>& btnUp() const { return btnUp_; }
  const std::shared_ptr<ui::Button>& btnMid() const { return btnMid_; }
  const std::shared_ptr<ui::Button>& btnLow() const { return btnLow_; }
  const std::string& ownerUserID() const { return ownerUserID_; }

 private:
  // A new cover on the key window, in place of any panel there.
  static std::shared_ptr<ShowGuardView> cover();
  void createBottom(const GuardPanelTexts& texts, const std::string& headImage);
  std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame, const std::string& title, ui::Color titleColor,
                                              const char* image);
  void growOpen();

  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<GuardView> guardView_;
  std::shared_ptr<GiftMD> giftMD_;
  std::shared_ptr<GuardMD> guardMD_;
  std::string ownerUserID_;
  std::shared_ptr<GuardItems> guardItem_;
  Clicked clicked_;
  Clicked personClicked_;
  BottomClicked bottomClicked_;

  GuardPanelTexts texts_;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::Label> labelPill_;
  std::shared_ptr<ui::Label> labelDetail_;
  std::shared_ptr<ui::Button> btnUp_;
  std::shared_ptr<ui::Button> btnMid_;
  std::shared_ptr<ui::Button> btnLow_;
  bool closing_ = false;
};
