#include "platform/ui/web_image.h"

#include <any>
#include <utility>

#include "platform/net/image_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"

namespace ui {
namespace {

// What a view was given last, kept on the view.
struct WebImageLoad {
  std::string url;
  net::ImageLoader::LoadId id = 0;
};
const int kWebImageLoadKey = 0;

WebImageLoad currentLoad(const View& view) {
  const std::any stored = view.associated(&kWebImageLoadKey);
  const auto* load = std::any_cast<WebImageLoad>(&stored);
  return load ? *load : WebImageLoad();
}

// Shows what the address gives in `view` through `show`, after cancelling the view's last
// fetch.
template <class V>
void startLoad(V& view, const std::string& url, std::shared_ptr<Image> placeholder,
               void (*show)(V&, std::shared_ptr<Image>), WebImage::Done done) {
  auto loader = net::ImageLoader::shared();
  if (const WebImageLoad last = currentLoad(view); last.id != 0) loader->cancel(last.id);
  view.setAssociated(&kWebImageLoadKey, WebImageLoad{url, 0});
  show(view, placeholder);
  if (url.empty()) {
    if (done) done(nullptr);
    return;
  }
  if (auto data = loader->cached(url)) {
    auto image = Image::fromData(*data);
    if (image) show(view, image);
    if (done) done(image);
    return;
  }
  std::weak_ptr<V> weak = view.template self<V>();
  const auto id = loader->load(url, [weak, url, show, done](net::ImageLoader::Data data, const std::optional<net::Error>&) {
    auto target = weak.lock();
    if (!target || currentLoad(*target).url != url) return;
    target->setAssociated(&kWebImageLoadKey, WebImageLoad{url, 0});
    auto image = data ? Image::fromData(*data) : nullptr;
    if (image) show(*target, image);
    if (done) done(image);
  });
  view.setAssociated(&kWebImageLoadKey, WebImageLoad{url, id});
}

void showInImageView(ImageView& view, std::shared_ptr<Image> image) { view.setImage(std::move(image)); }

void showAsBackground(Button& button, std::shared_ptr<Image> image) {
  button.setBackgroundImage(std::move(image), ControlState::Normal);
}

void showAsButtonImage(Button& button, std::shared_ptr<Image> image) {
  button.setImage(std::move(image), ControlState::Normal);
}

}  // namespace

void WebImage::setImage(ImageView& view, const std::string& url, std::shared_ptr<Image> placeholder, Done done) {
  startLoad<ImageView>(view, url, std::move(placeholder), &showInImageView, std::move(done));
}

void WebImage::setImage(Button& button, const std::string& url, std::shared_ptr<Image> placeholder, Done done) {
  startLoad<Button>(button, url, std::move(placeholder), &showAsButtonImage, std::move(done));
}

void WebImage::setBackgroundImage(Button& button, const std::string& url, std::shared_ptr<Image> placeholder,
                                  Done done) {
  startLoad<Button>(button, url, std::move(placeholder), &showAsBackground, std::move(done));
}

std::string WebImage::url(const View& view) { return currentLoad(view).url; }

}  // namespace ui
