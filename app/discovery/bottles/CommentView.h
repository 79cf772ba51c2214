#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/categories/InputLimit.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

// The bottom input panel over the key window for a short text: it slides up with the
// keyboard, counts against 200 (a Chinese character counts one, anything else a half; "%d/200"),
// and calls its block once: with the trimmed text on "发送", with nothing on "取消" or a tap on
// the dimmed area. At most one panel is on the window. Main thread only.
class CommentView : public ui::View, public ui::TextViewDelegate {
  FOUNDATION_CLASS(CommentView)

 public:
  using SureCallBack = std::function<void(const std::optional<std::string>& text)>;

  static constexpr int kTag = -1001;
  static constexpr double kSlideDuration = 0.15;
  // The limit in weighted units (an ideograph counts 2), shown halved.
  static constexpr std::int64_t kLimitUnits = 400;
  static constexpr const char* kEmptyText = "请输入内容";

  using ui::View::View;
  ~CommentView() override;

  static std::shared_ptr<CommentView> ShowComment(const std::string& placeHolder, SureCallBack callBack);

  void setPlaceHolder(const std::string& placeHolder);
  void setUpViews();
  void buttonSure();
  void buttonCancle();
  void tapClicked();
  void hiddenShareView();

  bool shouldChangeText(ui::TextView& textView, foundation::text::Range range, const std::string& replacement) override;
  void didChange(ui::TextView& textView) override;
  void didBeginEditing(ui::TextView& textView) override;
  void didEndEditing(ui::TextView& textView) override;
  // Touches that begin on the panel stop here.
  void touchesBegan(const ui::Touch& touch) override;

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Label>& labelLimit() const { return labelLimit_; }
  const std::shared_ptr<ui::Label>& labelPlaceHolder() const { return labelPlaceHolder_; }
  const std::shared_ptr<ui::Button>& btnSure() const { return btnSure_; }
  const std::shared_ptr<ui::Button>& btnCancel() const { return btnCancel_; }

 private:
  void updatePlaceHolder();
  // Closes the panel, then answers the block once.
  void finish(const std::optional<std::string>& text);

  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> labelLimit_;
  std::shared_ptr<ui::Label> labelPlaceHolder_;
  std::shared_ptr<ui::Button> btnSure_;
  std::shared_ptr<ui::Button> btnCancel_;
  SureCallBack sureCallBack_;
};
