#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace ui {

class Button;
class ImageView;
class View;

// Web pictures in views, through net::ImageLoader: the placeholder shows at once, a picture
// fetched before shows at once too, any other when it has arrived. A view shows the picture
// of the address it was given last: a new address cancels the fetch of the old one, and a
// view released meanwhile is left alone. A picture that fails to arrive or to decode leaves
// the placeholder. Main thread only.
class WebImage {
 public:
  // With the picture shown, or null when it did not come; not called for a cancelled fetch.
  using Done = std::function<void(const std::shared_ptr<Image>& image)>;

  static void setImage(ImageView& view, const std::string& url, std::shared_ptr<Image> placeholder,
                       Done done = {});
  // The button's picture for the normal state.
  static void setImage(Button& button, const std::string& url, std::shared_ptr<Image> placeholder, Done done = {});
  // The button's background for the normal state.
  static void setBackgroundImage(Button& button, const std::string& url, std::shared_ptr<Image> placeholder,
                                 Done done = {});

  // The address the view was given last; "" when none.
  static std::string url(const View& view);
};

}  // namespace ui
