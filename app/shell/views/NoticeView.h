#pragma once

#include <memory>

#include "platform/ui/view.h"

// The 30-point warning banner against harmful content. The bottom kind rises over the host's
// lower edge and leaves 3.0 s later (call screens); the drop-down kind opens downward from a
// given y and leaves 3.6 s later (chat screens, under the bar). Each call makes a banner of its
// own, which finishes even when its screen goes. Main thread only.
class NoticeView : public ui::View {
  FOUNDATION_CLASS(NoticeView)

 public:
  static constexpr double kHeight = 30;
  static constexpr double kSlide = 0.3;
  static constexpr double kBottomHold = 3.0;
  static constexpr double kDropHold = 3.6;
  static constexpr const char* kBottomText = "严谨传播色情反动等不良信息，违者封号";
  static constexpr const char* kDropText = "若对方传播色情、反动等不良信息可直接进行举报";

  using ui::View::View;

  static std::shared_ptr<NoticeView> AddNotice(ui::View& host);
  static std::shared_ptr<NoticeView> AddNotice(ui::View& host, double startOrginy);

  void showNotice(ui::View& host);
  void showNotice(ui::View& host, double startOrginy);
  void showHandle();
  void dismissWithAnimation(bool animated);
  void hiddenMessage();
  void dismiss();

 private:
  void addText(const char* text);
};
