/*
 * Lays out a grid of photos that ends in an add slot, and keeps the cells in step with entries_,
 * where entry i is drawn in the cell tagged kCellTagBase + i. A tap leads to the browser or, on
 * the add slot, to the camera or library. A picked photo enters the grid at once and is uploaded,
 * and its path reaches the owner only when the upload succeeds. Slow work holds the strip and its
 * entries weakly, so either may vanish before the answer comes.
 */
#include "app/shell/views/AppendImgView.h"

#include <algorithm>
#include <utility>

#include "app/shell/links/AccountLink.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/categories/Image+fixOrientation.h"
#include "app/shell/models/ImgModel.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kStripMargin = 15;
constexpr double kCellGap = 10;
constexpr double kCellLabelBand = 20;
constexpr double kStripBottom = 10;
constexpr double kHintFontSize = 15;
constexpr int kColumns = 4;

// A picture as it comes back from JPEG at that quality (what the strip shows and uploads).
std::shared_ptr<ui::Image> throughJpeg(const std::shared_ptr<ui::Image>& picture, double quality) {
  // Null comes back only for a null picture: when the JPEG data cannot be decoded, the original is
  // used instead.
  if (!picture) return nullptr;
  auto decoded = ui::Image::fromData(picture->jpegData(quality), picture->scale());
  return decoded ? decoded : picture;
}

// With no album and selected left false, the entry counts as the add slot; its image alone does
// not decide that.
std::shared_ptr<AppendImgEntry> addSlot() {
  auto slot = std::make_shared<AppendImgEntry>();
  slot->image = ui::Image::named("upload.png");
  return slot;
}

}  // namespace

std::shared_ptr<AppendImgView> AppendImgView::initBaseArray(const std::vector<std::shared_ptr<AlbumImages>>& entries,
                                                            const std::shared_ptr<BaseViewController>& weakCtrl,
                                                            CompleteBlock clicked) {
  const double width = ui::Screen::main().bounds().width();
  auto strip = foundation::make<AppendImgView>(ui::Rect{0, 0, width, kHintHeight});
  strip->clicked_ = std::move(clicked);
  strip->weakCtrl_ = weakCtrl;
  strip->labelTitle_ = foundation::make<ui::Label>(ui::Rect{kStripMargin, 0, width - kStripMargin, kHintHeight});
  strip->labelTitle_->setFont(ui::Font::system(kHintFontSize));
  strip->labelTitle_->setText(kHint);
  strip->addSubview(strip->labelTitle_);
  strip->setBackgroundColor(ui::Color::white());
  // The callback and the hint label have to be in place by now: this call reports the first list
  // and removes every subview that is not labelTitle_.
  strip->setUpDataArray(entries);
  strip->limitCount_ = kDefaultLimit;
  strip->alert_ = foundation::make<ui::AlertView>("", kLimitMessage, std::weak_ptr<ui::AlertViewDelegate>(), kLimitButton,
                                                  std::vector<std::string>{});
  return strip;
}

void AppendImgView::removeCells() {
  // Iterates over a copy, because removing a child changes the view's own list of subviews.
  const auto children = subviews();
  for (const auto& child : children) {
    if (child != labelTitle_) child->removeFromSuperview();
  }
}

// Replaces everything, picked photos included. An upload still running for a dropped photo later
// finds its entry gone and stores no path. Null albums are skipped and take up no cell.
void AppendImgView::setUpDataArray(const std::vector<std::shared_ptr<AlbumImages>>& albums) {
  entries_.clear();
  removeCells();
  for (const auto& album : albums) {
    if (!album) continue;
    auto entry = std::make_shared<AppendImgEntry>();
    entry->album = album;
    entry->path = album->imageValue();
    entries_.push_back(std::move(entry));
  }
  report();
  // The add slot stays last from here on: addImage inserts before it, imgCount subtracts it and
  // deleteImg refuses to remove it.
  entries_.push_back(addSlot());
  reloadImageView();
}

void AppendImgView::hiddenLabel() { labelTitle_->setHidden(true); }

void AppendImgView::setLabelText(const std::string& text) { labelTitle_->setText(text); }

std::string AppendImgView::strImglist() const {
  std::string list;
  for (const auto& entry : entries_) {
    if (entry->path) list += *entry->path + "|";
  }
  return list;
}

// Paths "a", "" and "b" give "a||b|" in strImglist, which splits into parts of which only "a" and
// "b" are kept, so the result is "a|b". With no stored path the result is empty.
std::string AppendImgView::cleanedList() const {
  std::string list;
  for (const auto& part : foundation::text::split(strImglist(), "|")) {
    if (part.empty()) continue;
    if (!list.empty()) list += "|";
    list += part;
  }
  return list;
}

void AppendImgView::report() const {
  if (clicked_) clicked_(cleanedList());
}

// Relies on the button being the first subview of its cell, as reloadImageView builds it. Null
// when no cell carries that tag.
std::shared_ptr<ui::Button> AppendImgView::cellButton(int index) const {
  auto cell = const_cast<AppendImgView*>(this)->viewWithTag(kCellTagBase + index);
  if (!cell || cell->subviews().empty()) return nullptr;
  return std::dynamic_pointer_cast<ui::Button>(cell->subviews().front());
}

// Creates missing cells and reuses those found by tag, but removes none. Whoever shortens or
// replaces entries_ must call removeCells first, or surplus cells stay on screen.
void AppendImgView::reloadImageView() {
  const double width = ui::Screen::main().bounds().width();
  // The two 30s are both side margins and the three gaps between four columns. At width 375 a side
  // is (375 - 60) * 0.25 = 78.75, and 4 * 78.75 + 60 fills the width again.
  const double side = (width - 30 - 30) * 0.25;
  const size_t count = entries_.size();
  // Rounds up to whole rows: five entries take two, so at width 375 the height is 40 + 98.75 * 2 +
  // 10 = 247.5.
  const size_t rows = count / kColumns + (count % kColumns != 0 ? 1 : 0);
  setFrame({0, frame().minY(), width, kHintHeight + (side + kCellLabelBand) * static_cast<double>(rows) + kStripBottom});
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int index = static_cast<int>(i);
    const ui::Rect frame{kStripMargin + (side + kCellGap) * (index % kColumns),
                         kHintHeight + (side + kCellLabelBand) * (index / kColumns), side, side + kCellLabelBand};
    auto cell = viewWithTag(kCellTagBase + index);
    if (!cell) {
      cell = foundation::make<ui::View>(frame);
      cell->setTag(kCellTagBase + index);
      auto button = foundation::make<ui::Button>(ui::Rect{0, 0, side, side});
      button->addTarget(weakSelf<AppendImgView>(), &AppendImgView::btnClicked, ui::ControlEvent::TouchUpInside);
      cell->addSubview(button);
      addSubview(cell);
    }
    cell->setFrame(frame);
    auto button = cellButton(index);
    const auto& entry = entries_[i];
    // Album photos fill the button's background image, the others its foreground image, and
    // neither branch clears the other. A cell may therefore be reused only for the same kind,
    // which holds when addImage turns the add slot's cell into a picked photo's.
    if (entry->isAlbumImage()) {
      ui::WebImage::setBackgroundImage(*button, entry->album->imageListPath(), ui::Image::named("logo"));
    } else {
      button->setImage(entry->image);
    }
    // Inside a table the strip is its footer: set again, the table takes the new height.
    for (ui::View* up = superview(); up; up = up->superview()) {
      if (auto* table = dynamic_cast<ui::TableView*>(up)) {
        table->setTableFooterView(self<AppendImgView>());
        break;
      }
    }
  }
}

// The index comes from the tag of the button's cell: tag 102 is entry 2. The keyboard is closed
// before the range check, so even a tap that leads nowhere ends editing.
void AppendImgView::btnClicked(ui::Button& button) {
  const ui::View* cell = button.superview();
  if (!cell) return;
  selectIndex_ = cell->tag() - kCellTagBase;
  auto screen = owner();
  if (screen) screen->view()->endEditing(true);
  if (selectIndex_ < 0 || static_cast<size_t>(selectIndex_) >= entries_.size()) return;
  std::vector<Entry> browsable;
  // Stops before the last entry, the add slot, so the browser gets photos only.
  for (size_t i = 0; i + 1 < entries_.size(); ++i) {
    if (entries_[i]->isAlbumImage() || entries_[i]->isPickedImage()) browsable.push_back(entries_[i]);
  }
  const Entry& tapped = entries_[static_cast<size_t>(selectIndex_)];
  if (tapped->isAddSlot()) {
    // With the default limit of 8, eight photos plus the slot make nine entries and imgCount gives
    // 8, so the alert appears instead of the sheet. A visible alert is not shown twice.
    if (imgCount() >= limitCount_) {
      if (!alert_->isVisible()) alert_->show();
      return;
    }
    sheet_ = foundation::make<ui::ActionSheet>("", weakSelf<AppendImgView>(), kCancel, "",
                                               std::vector<std::string>{kUseCamera, kChoosePhotos});
    sheet_->showInView(*this);
    return;
  }
  if (!screen) return;
  // Compares pointers, not contents, so the same album photo listed twice still opens at the one
  // tapped.
  const auto position = std::find(browsable.begin(), browsable.end(), tapped) - browsable.begin();
  AccountLink::current()->showImageBrowser(*screen, self<AppendImgView>(), browsable, static_cast<size_t>(position));
}

// Chooses by title, so the order of the buttons does not matter; cancel matches neither title and
// does nothing.
void AppendImgView::clickedButton(ui::ActionSheet& sheet, int buttonIndex) {
  const std::string title = sheet.buttonTitle(buttonIndex);
  if (title == kUseCamera) {
    openCamera();
  } else if (title == kChoosePhotos) {
    openLibrary();
  }
}

void AppendImgView::openCamera() {
  auto screen = owner();
  if (!screen || !ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) return;
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setSourceType(ui::ImagePickerSourceType::Camera);
  picker->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
  picker->setAllowsEditing(false);
  picker->setDelegate(weakSelf<AppendImgView>());
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  screen->presentViewController(picker, true);
}

void AppendImgView::openLibrary() {
  auto screen = owner();
  if (!screen || !ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) return;
  auto picker = foundation::make<ui::AssetPickerController>();
  // Only the free places can be picked: a limit of 8 with 5 photos leaves 3. The limit check in
  // btnClicked keeps this above zero when the sheet is opened.
  picker->setMaximumNumberOfSelection(limitCount_ - imgCount());
  picker->setAssetsFilter(ui::AssetsFilter::AllPhotos);
  picker->setShowEmptyGroups(true);
  picker->setDelegate(weakSelf<AppendImgView>());
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  screen->presentViewController(picker, true);
}

void AppendImgView::didFinishPickingAssets(ui::AssetPickerController&,
                                           const std::vector<std::shared_ptr<ui::Asset>>& assets) {
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  std::weak_ptr<AppendImgView> weak = weakSelf<AppendImgView>();
  // Decoding the whole selection is one background task; each picture joins on the main queue.
  dispatch::Queue::global().async([weak, assets] {
    for (const auto& asset : assets) {
      auto picture = throughJpeg(asset ? asset->fullScreenImage() : nullptr, kPickedJpegQuality);
      if (!picture) continue;
      // addImage touches views and entries_, so it has to run on the main queue. Posting one
      // picture at a time keeps the order of the selection, and pictures are dropped if the strip
      // is gone.
      dispatch::Queue::main().async([weak, picture] {
        if (auto strip = weak.lock()) strip->addImage(picture);
      });
    }
  });
}

void AppendImgView::didCancel(ui::AssetPickerController&) {}

void AppendImgView::didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
  if (media.mediaType == ui::kMediaTypeImage && media.originalImage) {
    addImage(throughJpeg(ImageFixOrientation::fixOrientation(media.originalImage), kPickedJpegQuality));
  }
  // Closes the picker even when the medium was not an image and nothing was added.
  picker.dismissViewController(true);
}

void AppendImgView::didCancel(ui::ImagePickerController& picker) { picker.dismissViewController(true); }

// Needs the add slot to exist, since end() - 1 is undefined on an empty vector. Nothing is
// reported here because the new entry has no path yet; uploaded does that.
void AppendImgView::addImage(std::shared_ptr<ui::Image> image) {
  auto entry = std::make_shared<AppendImgEntry>();
  entry->image = std::move(image);
  entry->selected = true;
  entries_.insert(entries_.end() - 1, entry);
  reloadImageView();
  setImg(entry);
}

void AppendImgView::setImg(const Entry& entry) {
  const std::string type = imgType_.empty() ? kDefaultImageType : imgType_;
  if (auto host = superview()) HYActivityIndicator::startActivityAnimation(*host);
  std::weak_ptr<AppendImgView> weak = weakSelf<AppendImgView>();
  std::weak_ptr<AppendImgEntry> weakEntry = entry;
  // The picture already went through JPEG at 0.6 for display and is encoded again at 0.4 for
  // sending. The indicator is stopped before the weak pointers are tried, so it ends even if the
  // strip is gone.
  NetWorkConnect::manager()->postImageWith(
      entry->image ? entry->image->jpegData(kUploadJpegQuality) : std::string(), foundation::Value{{"image_type", type}},
      kUploadPath, "file", [weak, weakEntry](const foundation::Value& reply, const std::optional<net::Error>&) {
        HYActivityIndicator::stopActivityAnimation();
        if (auto strip = weak.lock()) strip->uploaded(weakEntry, reply);
      });
}

void AppendImgView::uploaded(const std::weak_ptr<AppendImgEntry>& weakEntry, const foundation::Value& reply) {
  auto answer = ImgModel::modelObjectWithDictionary(reply);
  auto entry = weakEntry.lock();
  // A photo deleted while it uploaded takes its path with it.
  const bool present = entry && std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
  if (resultCode(answer->result()) == kResultSuccess) {
    if (!present) return;
    entry->path = answer->imgPath();
    report();
    return;
  }
  // The failed entry keeps its cell and still counts towards the limit, but has no path and adds
  // nothing to the list. It remains selected, so a tap opens the browser, where it can be deleted,
  // and not the add sheet.
  if (present) entry->image = ui::Image::named("upload.png");
  CyHudView::showMessage(kUploadFailed);
  reloadImageView();
}

// Null, unknown entries and the add slot are ignored without a report.
void AppendImgView::deleteImg(const Entry& entry) {
  auto found = std::find(entries_.begin(), entries_.end(), entry);
  if (!entry || found == entries_.end() || entry->isAddSlot()) return;
  // The argument may refer to an element of entries_ itself, so it must not be read after the
  // erase.
  entries_.erase(found);
  // Later photos move down one index, so all cells are rebuilt: this drops the surplus last cell
  // and keeps an old background image from staying behind a picked photo.
  removeCells();
  reloadImageView();
  report();
}
