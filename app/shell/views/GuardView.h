#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// The guard badge: a round head picture under a ring picture. It only draws; the holder fills
// the head (its button's background) and wires the button. Main thread only.
class GuardView : public ui::View {
  FOUNDATION_CLASS(GuardView)

 public:
  // Built in code, the badge has its head and the ring "guardian" at once; placed in a layout,
  // it gets them (and the ring "silverbg") on its first setGuardWithFrame.
  enum class Built { InCode, FromLayout };

  // The head is 71/83 of the width, centred by the width on both axes. Badges are 83 x 93.
  explicit GuardView(ui::Rect frame = {}, Built built = Built::InCode);
  void didInit() override;

  // Takes the frame and makes the head 50/60 of the width, centred by the width on both axes.
  void setGuardWithFrame(ui::Rect frame);

  const std::shared_ptr<ui::Button>& btnGuard() const { return btnGuard_; }
  const std::shared_ptr<ui::ImageView>& imgBg() const { return imgBg_; }

 private:
  void addParts(const char* ring);
  void placeHead(double ratio);

  Built built_;
  std::shared_ptr<ui::Button> btnGuard_;
  std::shared_ptr<ui::ImageView> imgBg_;
};
