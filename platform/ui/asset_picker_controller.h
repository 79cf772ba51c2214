#pragma once

#include <memory>
#include <vector>

#include "platform/ui/media_library.h"
#include "platform/ui/view_controller.h"

namespace ui {

class AssetPickerController;

enum class AssetsFilter { AllPhotos, AllVideos, AllAssets };

class AssetPickerControllerDelegate {
 public:
  virtual ~AssetPickerControllerDelegate() = default;
  // The photos chosen, in the order they were chosen. The picker has dismissed itself.
  virtual void didFinishPickingAssets(AssetPickerController&, const std::vector<std::shared_ptr<Asset>>&) {}
  virtual void didCancel(AssetPickerController&) {}
};

// The ready-made photo picker: several photos of the library at once, at most
// maximumNumberOfSelection. It is presented and dismisses itself when the user is done.
// Main thread only.
class AssetPickerController : public ViewController {
  FOUNDATION_CLASS(AssetPickerController)

 public:
  int maximumNumberOfSelection() const { return maximum_; }
  void setMaximumNumberOfSelection(int maximum) { maximum_ = maximum; }
  AssetsFilter assetsFilter() const { return filter_; }
  void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
  bool showEmptyGroups() const { return showEmptyGroups_; }
  void setShowEmptyGroups(bool shows) { showEmptyGroups_ = shows; }
  void setDelegate(std::weak_ptr<AssetPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // What the user can choose from: the library's photos.
  std::vector<std::shared_ptr<Asset>> assets() const;

  // ---- Test side ----
  // The user selects the library photos at these positions, in this order, and taps done. A
  // selection beyond the maximum (or a position outside the library) is refused as the
  // picker refuses the tap: false, and nothing is handed back.
  bool choose(const std::vector<size_t>& positions);
  void cancel();

 private:
  void finish(std::function<void(AssetPickerControllerDelegate&)> tell);

  int maximum_ = 0;
  AssetsFilter filter_ = AssetsFilter::AllAssets;
  bool showEmptyGroups_ = false;
  std::weak_ptr<AssetPickerControllerDelegate> delegate_;
};

}  // namespace ui
