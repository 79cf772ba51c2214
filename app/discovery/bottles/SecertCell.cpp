/*
 * Builds and fills the 80-high row of the bottle list. registerLayout() supplies the recipe for
 * the cells, awakeFromNib() does the styling that does not depend on a bottle, and setBottleList()
 * runs for each bottle shown. Within setBottleList() the contents come first and the frames
 * second, because widths and heights are measured from the texts.
 */
#include "app/discovery/bottles/SecertCell.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/color.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kSecertHeadRadius = 6.89;
constexpr double kSecertLineSpacing = 6.89;

std::shared_ptr<SecertCell> makeSecertCell(const char* identifier) {
  auto cell = foundation::make<SecertCell>(ui::TableViewCellStyle::Default, identifier);
  cell->setFrame({0, 0, ui::Screen::main().bounds().width(), SecertCell::kRowHeight});
  // The content view takes the cell's bounds, so positions of the parts count from the cell's top
  // left corner.
  cell->contentView().setFrame(cell->bounds());
  return cell;
}

}  // namespace

void SecertCell::registerLayout() {
  // The builder is a lambda inside a member function, which is what lets it set the cell's private
  // parts.
  ui::Nib::registerLayout(kLayoutName, [] {
    // The first object is the caught-bottle row, which no screen shows; the list takes the
    // second.
    auto caught = makeSecertCell("SecertCell");
    auto cell = makeSecertCell(kIdentifier);
    cell->imgHead_ = foundation::make<ui::ImageView>(ui::Rect{15, 10, 60, 60});
    cell->labelName_ = foundation::make<ui::Label>();
    cell->labelName_->setFont(ui::Font::system(16));
    cell->labelName_->setTextColor(ui::Color::hex("3c3f41"));
    cell->labelAge_ = foundation::make<ui::Label>();
    cell->labelAge_->setFont(ui::Font::system(13));
    cell->labelContent_ = foundation::make<ui::Label>();
    cell->labelContent_->setFont(ui::Font::system(14));
    cell->labelContent_->setTextColor(ui::Color::hex("b6b6b6"));
    cell->imgSex_ = foundation::make<ui::ImageView>();
    cell->imgContent_ = foundation::make<ui::ImageView>();
    cell->labelTag_ = foundation::make<ui::Label>();
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
             cell->imgHead_, cell->labelName_, cell->labelAge_, cell->labelContent_, cell->imgSex_, cell->imgContent_,
             cell->labelTag_}) {
      cell->contentView().addSubview(part);
    }
    return ui::NibContents{{caught, cell}, nullptr};
  });
}

void SecertCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // The first cell of the layout has no parts, so it stops here before any null part is touched.
  if (!imgHead_) return;
  ViewAddLayer::addlayerRadius(*imgHead_, kSecertHeadRadius);
  const ui::Rect head = imgHead_->frame();
  labelTag_->setBackgroundColor(ui::Color::red());
  // Centres the dot on the head's top right corner. With the head at {15, 10, 60, 60} that is the
  // point (75, 10), whatever kDotSide is.
  labelTag_->setFrame({head.maxX() - kDotSide / 2, head.minY() - kDotSide / 2, kDotSide, kDotSide});
  ViewAddLayer::addlayerRadius(*labelTag_, kDotSide / 2);
  // Hidden until setBottleList() knows whose bottle it is.
  labelTag_->setHidden(true);
}

void SecertCell::setBottleList(const DriftItems& item) {
  labelName_->setText(item.nickName());
  // Only 2 gives "girl"; every other value, including the default 0, gives "man".
  imgSex_->setImage(ui::Image::named(item.sex() == 2 ? "girl" : "man"));
  labelAge_->setText(AppGeneral::getPerSonAge(item.birthday()));
  labelContent_->setText(item.bottleText());
  // Has to be settled before setUpViewsFrame(), which places the picture only when it is visible.
  imgContent_->setHidden(item.bottleImage().empty());
  ui::WebImage::setImage(*imgHead_, item.headImage(), ui::Image::named("logo"));
  setUpViewsFrame();
  const double width = ui::Screen::main().bounds().width();
  // Replaces the full-height frame that setUpViewsFrame() has just given the text, so it must stay
  // after that call. The text then ends at 40 + 22 = 62, inside the row.
  labelContent_->setFrame({84, 40, width - 100, 22});
  const auto user = UserModel::sharedInstance();
  // The dot needs a current user, a bottle that user threw and an isRead of exactly 0. It is set
  // on every call, so a reused cell does not keep the dot of its former row.
  labelTag_->setHidden(!(user && item.senderId() == user->userID() && item.isRead() == 0));
}

// Lays the parts out from left to right, each frame starting from the one before, so the order of
// the lines matters. With a name 48 wide, the name ends at 133, the icon starts at 138 and the age
// at 138 + 13 + 5 = 156.
void SecertCell::setUpViewsFrame() {
  const double width = ui::Screen::main().bounds().width();
  labelAge_->setTextColor(labelName_->textColor());
  labelName_->setFrame({85, 17, AppGeneral::getTextWidth(labelName_->text(), 16), 20});
  const ui::Rect name = labelName_->frame();
  // Half the icon's 13 is taken from the name's middle: 27 - 6.5 = 20.5, so both share one centre
  // line.
  imgSex_->setFrame({name.maxX() + 5, name.midY() - 6.5, 13, 13});
  labelAge_->setFrame({imgSex_->frame().maxX() + 5, 17, AppGeneral::getTextWidth(labelAge_->text(), 13) + 10, 20});
  const double textHeight = AppGeneral::sizeAutoline(labelContent_->text(), 14, width - 100, kSecertLineSpacing);
  labelContent_->setFrame({85, 40, width - 100, textHeight});
  if (!imgContent_->isHidden()) {
    // Starts 10 below the measured text and keeps a fixed shape: at a screen width of 375 it is
    // 275 by about 170.
    imgContent_->setFrame({85, labelContent_->frame().maxY() + 10, width - 100, (width - 100) * 0.618});
  }
}
