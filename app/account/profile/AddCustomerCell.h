#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

class AddCustomerCell;

class TextViewCellDelegate {
 public:
  virtual ~TextViewCellDelegate() = default;
  virtual void textViewCell(AddCustomerCell& /*cell*/, const std::string& /*text*/) {}
};

// A form row: a title on the left and a growing text view on the right, whose input limit,
// keyboard, placeholder and editability follow from the title. Main thread only.
class AddCustomerCell : public ui::TableViewCell, public ui::TextViewDelegate {
  FOUNDATION_CLASS(AddCustomerCell)

 public:
  static constexpr const char* kReuseIdentifier = "AddCustomerCell";

  struct EditStyle {
    std::int64_t limitCount = 0;  // weighted units; 0 is no limit
    ui::KeyboardType keyboardType = ui::KeyboardType::Default;
  };

  AddCustomerCell();
  void didInit() override;

  // The first matching rule on the title.
  static EditStyle cellEditStytle(const std::string& title);
  static std::string textPlaceHolderWithTitle(const std::string& title);
  // Rows whose value is picked on another screen take no touches in their text view.
  static bool isPickedTitle(const std::string& title);
  // The row height for the title and value: the larger of the value's and the title's height,
  // plus 26, at least 44.
  static double cellHeightWith(const std::string& title, const std::string& detail);

  void setUpTitle(const std::string& title, int fieldTag, const std::string& value, bool lastRow);
  void setFieldDetailFrame(double lineLeft);

  bool shouldChangeText(ui::TextView& view, foundation::text::Range range, const std::string& replacement) override;
  void didChange(ui::TextView& view) override;
  void didBeginEditing(ui::TextView& view) override { scrollToCursorForTextView(view); }

  // Scrolls the table, animated, until the caret and one more line below it show.
  void scrollToCursorForTextView(ui::TextView& view);
  // Whether the rectangle (table coordinates) lies wholly in the table's visible part.
  bool rectVisible(const ui::Rect& rect) const;

  void setTextViewDelegage(std::weak_ptr<TextViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void setTableView(std::weak_ptr<ui::TableView> table) { tableView_ = std::move(table); }

  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::TextView>& fieldDetail() const { return fieldDetail_; }
  const std::shared_ptr<ui::Label>& labelPlaceHolder() const { return labelPlaceHolder_; }
  const std::shared_ptr<ui::ImageView>& imgBottomLine() const { return imgBottomLine_; }
  ui::KeyboardType keyboardType() const { return keyboardType_; }

 private:
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::TextView> fieldDetail_;
  std::shared_ptr<ui::Label> labelPlaceHolder_;
  std::shared_ptr<ui::ImageView> imgBottomLine_;
  std::weak_ptr<TextViewCellDelegate> delegate_;
  std::weak_ptr<ui::TableView> tableView_;
  ui::KeyboardType keyboardType_ = ui::KeyboardType::Default;
  double lineLeft_ = 15;
};
