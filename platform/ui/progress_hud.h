#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

namespace ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHudMode { Indeterminate, Determinate, AnnularDeterminate, CustomView, Text };

// The ready-made progress HUD: a rounded box centred on its host with a spinner (or progress,
// or nothing) above a label and a details label. It covers the host and takes its touches
// while shown. Showing and hiding with animation fade in 0.3 s. Main thread only.
class ProgressHud : public View {
  FOUNDATION_CLASS(ProgressHud)

 public:
  static constexpr double kFadeDuration = 0.3;

  explicit ProgressHud(Rect frame = {});
  void didInit() override;

  // A new HUD covering `host`, added to it and shown.
  static std::shared_ptr<ProgressHud> show(View& host, bool animated);

  ProgressHudMode mode() const { return mode_; }
  void setMode(ProgressHudMode mode);
  const std::string& labelText() const;
  void setLabelText(std::string text);
  const std::string& detailsLabelText() const;
  void setDetailsLabelText(std::string text);
  const Font& labelFont() const;
  void setLabelFont(Font font);
  const Font& detailsLabelFont() const;
  void setDetailsLabelFont(Font font);
  double margin() const { return margin_; }
  void setMargin(double margin);
  double yOffset() const { return yOffset_; }
  void setYOffset(double offset);
  double progress() const { return progress_; }
  void setProgress(double progress) { progress_ = progress; }
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
  void setCustomView(std::shared_ptr<View> view);
  // Runs once the HUD is hidden.
  void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

  void show(bool animated);
  void hide(bool animated);
  // Hides after `delay` seconds on the main loop, unless the HUD is gone by then.
  void hide(bool animated, double delay);
  bool isShowing() const { return showing_; }

  Rect bezelFrame() const;
  void layoutSubviews() override;

 private:
  void didHide();

  ProgressHudMode mode_ = ProgressHudMode::Indeterminate;
  std::shared_ptr<View> bezel_;
  std::shared_ptr<ActivityIndicatorView> indicator_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> detailsLabel_;
  std::function<void()> completion_;
  double margin_ = 20;
  double yOffset_ = 0;
  double progress_ = 0;
  bool removeOnHide_ = false;
  bool showing_ = false;
};

}  // namespace ui
