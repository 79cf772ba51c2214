#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image.h"

namespace ui {

class ImageView;
class Label;

enum class ButtonType { Custom, System };

// A control with a title, a title colour, an image and a background image per state. A state
// without its own value shows the normal state's. The image and the title sit side by side,
// placed by the content alignment inside the content insets; the image and title insets move
// each within that area, and an image larger than what its insets leave of it is shrunk to fit,
// in proportion. Main thread only.
class Button : public Control {
  FOUNDATION_CLASS(Button)

 public:
  explicit Button(Rect frame = {}, ButtonType type = ButtonType::Custom);
  void didInit() override;
  static std::shared_ptr<Button> withType(ButtonType type) { return foundation::make<Button>(Rect{}, type); }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::string title, ControlState state = ControlState::Normal);
  std::string title(ControlState state = ControlState::Normal) const;
  void setTitleColor(Color color, ControlState state = ControlState::Normal);
  Color titleColor(ControlState state = ControlState::Normal) const;
  void setImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
  std::shared_ptr<Image> image(ControlState state = ControlState::Normal) const;
  void setBackgroundImage(std::shared_ptr<Image> image, ControlState state = ControlState::Normal);
  std::shared_ptr<Image> backgroundImage(ControlState state = ControlState::Normal) const;

  // What the current state shows.
  std::string currentTitle() const { return title(state()); }
  Color currentTitleColor() const { return titleColor(state()); }
  std::shared_ptr<Image> currentImage() const { return image(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImage(state()); }

  Label& titleLabel() { return *titleLabel_; }
  ImageView& imageView() { return *imageView_; }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets);
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, Rect rect) override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  static std::optional<T> lookUp(const std::map<unsigned, T>& values, ControlState state);
  Size titleSize() const;
  void contentChanged();
  // The title label and image view show what the current state shows.
  void syncContent();

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace ui
