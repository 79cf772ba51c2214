#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/views/CharmView.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A row of the self centre: a title, its shown text right-aligned, and for the head row the
// head image; the level row shows the charm badge, the certification row the state image.
// Main thread only.
class CenterSelfCell : public ui::TableViewCell {
  FOUNDATION_CLASS(CenterSelfCell)

 public:
  static constexpr const char* kIdentifier = "CenterSelfCell";

  CenterSelfCell();
  void didInit() override;

  void setTitle(const std::string& title, const std::string& details, const std::string& headUrl);
  void setLevelWithLevel(std::int64_t level);
  // 0 not certified, 1 certified, 2 under review.
  void setListCertImg(std::int64_t state);

  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::Label>& labelDetails() const { return labelDetails_; }
  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::ImageView>& imgCert() const { return imgCert_; }
  const std::shared_ptr<CharmView>& charmView() const { return charmView_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGes() const { return tapGes_; }
  void setTapGes(std::shared_ptr<ui::TapGestureRecognizer> tap) { tapGes_ = std::move(tap); }

 private:
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::Label> labelDetails_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::ImageView> imgCert_;
  std::shared_ptr<CharmView> charmView_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGes_;
};
