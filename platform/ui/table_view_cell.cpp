#include "platform/ui/table_view_cell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {
namespace {

constexpr double kMargin = 15;

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), contentView_(foundation::make<View>()) {
  setBackgroundColor(Color::white());
}

void TableViewCell::didInit() {
  View::didInit();
  addSubview(contentView_);
}

Label& TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = foundation::make<Label>();
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return *textLabel_;
}

Label& TableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = foundation::make<Label>();
    detailTextLabel_->setFont(Font::system(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(Color::gray());
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return *detailTextLabel_;
}

ImageView& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = foundation::make<ImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return *imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
  selectedBackgroundView_ = std::move(view);
  showSelectedBackground();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  showSelectedBackground();
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  showSelectedBackground();
  setNeedsDisplay();
}

// One view may serve several cells, as the platform allows: it sits in the cell that shows it.
void TableViewCell::showSelectedBackground() {
  if (!selectedBackgroundView_) return;
  if (selected_ || highlighted_) {
    selectedBackgroundView_->setFrame(bounds());
    insertSubview(selectedBackgroundView_, 0);
  } else if (selectedBackgroundView_->superview() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
}

void TableViewCell::layoutSubviews() {
  const Rect area = bounds();
  double accessory = 0;
  if (accessoryView_) {
    const Rect frame = accessoryView_->frame();
    accessory = frame.width() + kMargin;
    accessoryView_->setFrame({area.width() - kMargin - frame.width(), (area.height() - frame.height()) / 2,
                              frame.width(), frame.height()});
  } else if (accessoryType_ != TableViewCellAccessoryType::None) {
    accessory = kAccessoryWidth;
  }
  contentView_->setFrame({0, 0, area.width() - accessory, area.height()});

  const Rect content = contentView_->bounds();
  double x = kMargin;
  if (imageView_ && imageView_->image()) {
    const Size size = imageView_->image()->size();
    imageView_->setFrame({x, (content.height() - size.height) / 2, size.width, size.height});
    x += size.width + kMargin;
  }
  const double width = std::max(0.0, content.width() - x - kMargin);
  const auto lineOf = [](Label& label) { return label.font().lineHeight(); };
  if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_ && textLabel_) {
    const double top = (content.height() - lineOf(*textLabel_) - lineOf(*detailTextLabel_)) / 2;
    textLabel_->setFrame({x, top, width, lineOf(*textLabel_)});
    detailTextLabel_->setFrame({x, top + lineOf(*textLabel_), width, lineOf(*detailTextLabel_)});
    return;
  }
  if (textLabel_) textLabel_->setFrame({x, (content.height() - lineOf(*textLabel_)) / 2, width, lineOf(*textLabel_)});
  if (detailTextLabel_) {
    const double detailWidth = std::ceil(detailTextLabel_->sizeThatFits({}).width);
    detailTextLabel_->setTextAlignment(TextAlignment::Right);
    detailTextLabel_->setFrame({content.width() - kMargin - detailWidth,
                                (content.height() - lineOf(*detailTextLabel_)) / 2, detailWidth,
                                lineOf(*detailTextLabel_)});
  }
}

}  // namespace ui
