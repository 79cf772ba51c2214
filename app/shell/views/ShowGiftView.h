#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class GiftItems;

// The gift picker: a panel over the whole key window that loads the gift catalogue, shows it
// as a paged grid (four columns, two rows a page) in a bottom area that slides up over a
// dimmed cover, and lets the user choose one gift and one count. "赠送" hands both to the
// opener's block and closes the panel; the opener sends the gift (and meets any coin
// shortage). One panel per key window: a new one replaces the old at once.
//
//   ShowGiftView::ShowGiftScroPage(0, [weak](const auto& gift, std::int64_t count) {
//     if (auto screen = weak.lock()) screen->sendGift(*gift, count);
//   });
//
// Main thread only. The panel is owned by the key window; its pending request holds it.
class ShowGiftView : public ui::View, public ui::ScrollViewDelegate, public ui::GestureRecognizerDelegate {
  FOUNDATION_CLASS(ShowGiftView)

 public:
  static constexpr int kPanelTag = 1007;
  static constexpr int kGiftTagBase = 200;
  static constexpr int kGiftsPerPage = 8;
  static constexpr double kAnimationDuration = 0.15;
  static constexpr const char* kGiftListPath = "/velqo/giftlist";
  static constexpr const char* kNoGiftText = "请选择礼物";

  using Clicked = std::function<void(const std::shared_ptr<GiftItems>& gift, std::int64_t count)>;

  // Opens a new panel on the key window (null without one); a non-zero page opens it at the
  // guard-angel gifts.
  static std::shared_ptr<ShowGiftView> ShowGiftScroPage(int page, Clicked clicked);
  // The counts offered besides 1, largest first, with their captions.
  struct CountCaption {
    std::int64_t count;
    const char* caption;
  };
  static const std::vector<CountCaption>& countTable();

  using ui::View::View;

  void getGiftList();
  void createButtons();
  void setScroviewGift();
  void setBottomButtons();
  void scroViewToAngelGuard();
  void awakeFromNib() override;

  void btnClicked(ui::Button& sender);
  void btnSelectCoutClicked(ui::Button& sender);
  void setScroviewCount();
  void btnCountClicked(ui::Button& sender);
  void btnGiveClicked();
  void tapClicked();
  void hiddenShareView();
  void hiddenCountView();

  bool shouldBegin(ui::GestureRecognizer& gesture) override;
  void didScroll(ui::ScrollView& scroll) override;
  void didEndDecelerating(ui::ScrollView& scroll) override;

  int page() const { return page_; }
  void setPage(int page) { page_ = page; }
  void setClicked(Clicked clicked) { clicked_ = std::move(clicked); }
  const std::shared_ptr<ui::Button>& btnGift() const { return btnGift_; }
  ui::Rect hiddenFrame() const { return hiddenFrame_; }
  const std::vector<std::shared_ptr<GiftItems>>& arrayGift() const { return arrayGift_; }
  const std::shared_ptr<GiftItems>& giftNow() const { return giftNow_; }
  std::int64_t coutNow() const { return coutNow_; }
  double bottomHeight() const { return bottomHeight_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::ScrollView>& scroviewGift() const { return scroviewGift_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::ScrollView>& scroviewCount() const { return scroviewCount_; }

 private:
  void onGiftList(const foundation::Value& reply);
  std::shared_ptr<ui::View> messageView(ui::Rect frame, int tag, const GiftItems& model);
  void showCountTitle();

  int page_ = 0;
  Clicked clicked_;
  std::shared_ptr<ui::Button> btnGift_;
  ui::Rect hiddenFrame_;
  std::vector<std::shared_ptr<GiftItems>> arrayGift_;
  std::shared_ptr<GiftItems> giftNow_;
  std::weak_ptr<ui::Button> giftSelect_;
  std::int64_t coutNow_ = 1;
  double bottomHeight_ = 0;
  double heightCount_ = 0;
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ScrollView> scroviewGift_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<ui::ScrollView> scroviewCount_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
