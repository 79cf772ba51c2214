#include "platform/ui/asset_picker_controller.h"

#include <functional>
#include <utility>

namespace ui {

std::vector<std::shared_ptr<Asset>> AssetPickerController::assets() const {
  // The library holds photos only.
  if (filter_ == AssetsFilter::AllVideos) return {};
  return MediaLibrary::shared()->photos();
}

bool AssetPickerController::choose(const std::vector<size_t>& positions) {
  if (maximum_ > 0 && positions.size() > static_cast<size_t>(maximum_)) return false;
  const auto available = assets();
  std::vector<std::shared_ptr<Asset>> chosen;
  for (size_t position : positions) {
    if (position >= available.size()) return false;
    chosen.push_back(available[position]);
  }
  finish([this, &chosen](AssetPickerControllerDelegate& delegate) { delegate.didFinishPickingAssets(*this, chosen); });
  return true;
}

void AssetPickerController::cancel() {
  finish([this](AssetPickerControllerDelegate& delegate) { delegate.didCancel(*this); });
}

void AssetPickerController::finish(std::function<void(AssetPickerControllerDelegate&)> tell) {
  auto keepAlive = self<AssetPickerController>();
  auto delegate = delegate_.lock();
  dismissViewController(true);
  if (delegate) tell(*delegate);
}

}  // namespace ui
