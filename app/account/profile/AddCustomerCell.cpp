/*
 * Builds a form row whose behaviour is worked out from its title text. setUpTitle fills the row,
 * and the title label then serves as the state from which later edits look up their limit. Each
 * edit is checked before it happens and again afterwards, then the row lays itself out, tells its
 * delegate, has the table measure its rows and scrolls to the caret. The static height function
 * uses the same text measures as the layout, so a table can size a row without creating it.
 */
#include "app/account/profile/AddCustomerCell.h"

#include <algorithm>
#include <initializer_list>

#include "app/account/login/CaretScroll.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/categories/InputLimit.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kCellTitleFont = 15;
constexpr double kCellDetailFont = 14;
constexpr double kCellTitleWidth = 80;
constexpr double kCellTop = 13;
constexpr double kCellPadding = 26;
constexpr double kCellMinHeight = 44;

// Matches anywhere in the title, so a trailing colon or other added text does not matter.
bool titleHasAny(const std::string& title, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* word) { return title.find(word) != std::string::npos; });
}

// The value starts at 105 and leaves 15 free on the right: 200 wide on a 320 screen.
double detailWidth() { return ui::Screen::main().bounds().width() - 120; }

// The height of a value in the cells' text view: its wrapped text, at least one line.
double detailHeight(const std::string& text) {
  // An empty value still gets one line, so there is room to type and for the placeholder.
  const double line = ui::Font::system(kCellDetailFont).lineHeight();
  return std::max(line, AppGeneral::sizeAutoline(text, kCellDetailFont, detailWidth()));
}

double titleHeight(const std::string& title) {
  return std::max(ui::Font::system(kCellTitleFont).lineHeight(),
                  AppGeneral::sizeAutoline(title, kCellTitleFont, kCellTitleWidth));
}

}  // namespace

AddCustomerCell::AddCustomerCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void AddCustomerCell::didInit() {
  ui::TableViewCell::didInit();
  labelTitle_ = foundation::make<ui::Label>(ui::Rect{});
  labelTitle_->setFont(ui::Font::system(kCellTitleFont));
  // Zero lifts the line limit, so a long title wraps within its 80 points as titleHeight assumes.
  labelTitle_->setNumberOfLines(0);
  labelTitle_->setTextColor(ui::Color::hex("3c3f41"));
  fieldDetail_ = foundation::make<ui::TextView>(ui::Rect{});
  fieldDetail_->setFont(ui::Font::system(kCellDetailFont));
  // Without the inset the text view needs just the height of its text, which is what detailHeight
  // measures.
  fieldDetail_->setTextContainerInset({});
  fieldDetail_->setTextColor(ui::Color::hex("3c3f41"));
  fieldDetail_->setBackgroundColor(ui::Color::clear());
  fieldDetail_->setDelegate(weakSelf<AddCustomerCell>());
  labelPlaceHolder_ = foundation::make<ui::Label>(ui::Rect{});
  labelPlaceHolder_->setFont(ui::Font::system(kCellDetailFont));
  labelPlaceHolder_->setTextColor(ui::Color::hex("b6b6b6"));
  imgBottomLine_ = foundation::make<ui::ImageView>(ui::Rect{});
  imgBottomLine_->setImage(ui::Image::named("icon_line"));
  contentView().addSubview(labelTitle_);
  contentView().addSubview(fieldDetail_);
  contentView().addSubview(labelPlaceHolder_);
  contentView().addSubview(imgBottomLine_);
  setBackgroundColor(ui::Color::clear());
}

AddCustomerCell::EditStyle AddCustomerCell::cellEditStytle(const std::string& title) {
  // The tests run from top to bottom, so a title that contains words of two rules takes the
  // earlier one. Titles that match none get 60 units and the default keyboard.
  if (titleHasAny(title, {"个性签名"})) return {1000, ui::KeyboardType::Default};
  if (titleHasAny(title, {"联系方式", "邮编", "数量"})) return {11, ui::KeyboardType::NumberPad};
  if (titleHasAny(title, {"昵称"})) return {20, ui::KeyboardType::Default};
  return {60, ui::KeyboardType::Default};
}

std::string AddCustomerCell::textPlaceHolderWithTitle(const std::string& title) {
  if (titleHasAny(title, {"兴趣话题", "时间", "日期", "职业", "性格类型"})) return "请选择";
  if (titleHasAny(title, {"昵称"})) return "请输入个性，吸引人的昵称";
  if (titleHasAny(title, {"邀请码"})) return "推荐人ID(可不填)";
  // The colon is dropped from the title, so "姓名:" gives "请输入姓名".
  return foundation::format("请输入%@", foundation::text::replaceAll(title, ":", ""));
}

bool AddCustomerCell::isPickedTitle(const std::string& title) {
  return titleHasAny(title, {"兴趣话题", "性格类型", "日期", "职业"});
}

double AddCustomerCell::cellHeightWith(const std::string& title, const std::string& detail) {
  // The padding is kCellTop above and below the taller text: a value 60 high beside a title 18
  // high gives 86. Short rows stop at the minimum of 44.
  return std::max(kCellMinHeight, std::max(detailHeight(detail), titleHeight(title)) + kCellPadding);
}

void AddCustomerCell::setUpTitle(const std::string& title, int fieldTag, const std::string& value, bool lastRow) {
  labelTitle_->setText(title);
  // The title's frame and the value's text have to be set before setFieldDetailFrame, which reads
  // both.
  labelTitle_->setFrame({15, kCellTop, kCellTitleWidth, titleHeight(title)});
  fieldDetail_->setTag(fieldTag);
  fieldDetail_->setText(value);
  keyboardType_ = cellEditStytle(title).keyboardType;
  fieldDetail_->setKeyboardType(keyboardType_);
  labelPlaceHolder_->setText(textPlaceHolderWithTitle(title));
  // The last row's line runs the full width of the screen; the others start at 15, level with the
  // title.
  setFieldDetailFrame(lastRow ? 0 : 15);
  fieldDetail_->setUserInteractionEnabled(!isPickedTitle(title));
}

void AddCustomerCell::setFieldDetailFrame(double lineLeft) {
  // Remembered so that didChange can lay the row out again without knowing whether it is the last
  // one.
  lineLeft_ = lineLeft;
  const double height = detailHeight(fieldDetail_->text());
  fieldDetail_->setFrame({105, kCellTop, detailWidth(), height});
  const double lineY = std::max(height, labelTitle_->frame().height() + kCellPadding - 0.8);
  imgBottomLine_->setFrame({lineLeft, lineY, ui::Screen::main().bounds().width() - lineLeft, 0.5});
  labelPlaceHolder_->setFrame({105 + 2, kCellTop, detailWidth(), ui::Font::system(kCellDetailFont).lineHeight()});
  labelPlaceHolder_->setHidden(!fieldDetail_->text().empty());
}

bool AddCustomerCell::shouldChangeText(ui::TextView& view, foundation::text::Range range,
                                       const std::string& replacement) {
  const auto style = cellEditStytle(labelTitle_->text());
  // An empty replacement is a deletion and is let through, so text already over the limit can
  // still be shortened.
  if (style.limitCount == 0 || replacement.empty()) return true;
  return InputLimit{style.limitCount}.allows(view.text(), range, replacement);
}

void AddCustomerCell::didChange(ui::TextView& view) {
  labelPlaceHolder_->setHidden(!view.text().empty());
  const auto style = cellEditStytle(labelTitle_->text());
  // A second check, on the text as it now stands. Marked text is still being composed by the input
  // method, and cutting it would break the composition, so the cut waits until it is committed.
  if (style.limitCount > 0 && AppGeneral::lenghtWithString(view.text()) > style.limitCount && !view.hasMarkedText()) {
    view.setText(InputLimit{style.limitCount}.cut(view.text(), view.inputLanguage() == kChineseInputLanguage));
    // The cut may have changed the text, so the placeholder is decided again.
    labelPlaceHolder_->setHidden(!view.text().empty());
  }
  setFieldDetailFrame(lineLeft_);
  // The delegate hears the text before the table measures, so an owner that stores it and answers
  // with cellHeightWith gives the new height.
  if (auto delegate = delegate_.lock()) delegate->textViewCell(*this, view.text());
  // An empty update pair does not reload the cell, so the text view stays in editing. The caret is
  // scrolled to afterwards, when the row has its new height.
  if (auto table = tableView_.lock()) {
    // Row heights are measured again.
    table->beginUpdates();
    table->endUpdates();
  }
  scrollToCursorForTextView(view);
}

void AddCustomerCell::scrollToCursorForTextView(ui::TextView& view) {
  auto table = tableView_.lock();
  if (!table) return;
  caret_scroll::scrollToCaret(*table, view, view.caretRect(), ui::Font::system(kCellDetailFont).lineHeight());
}

bool AddCustomerCell::rectVisible(const ui::Rect& rect) const {
  auto table = tableView_.lock();
  // Without a table, or once it is gone, nothing counts as visible.
  return table && caret_scroll::rectVisible(*table, rect);
}
