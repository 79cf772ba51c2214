#pragma once

#include <memory>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/AppendImgView.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

// The path of a throw; one of the request client's quiet paths.

// Writing a bottle ("扔一个"): a text and at most one picture, uploaded as soon as it is picked,
// thrown with "/velqo/senddriftingbottle". The server prices a throw through its answers:
// 231 asks the user to confirm (its "msg" names the price), 212 says the coins are short. The
// form lives as long as the screen: once confirmed, every later throw goes out confirmed. The
// form follows the strip: a removed picture is not sent. Main thread only.
class ThrowBottleVC : public BaseViewController, public ui::TextViewDelegate, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(ThrowBottleVC)

 public:
  static constexpr int kConfirmNeeded = 231;
  static constexpr const char* kRulesText = "禁止出现微信、QQ及低俗内容，违者封号处理";
  static constexpr const char* kEmptyText = "请输入内容";
  static constexpr const char* kStillUploading = "正在上传图片,请稍后";
  static constexpr const char* kSent = "发送成功";
  static constexpr const char* kPlaceHolder = "说点什么吧，扔进大海让有缘人捞到……";
  static constexpr double kContainerHeight = 160;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void btnSendClicked();
  void throwDriftBottle();
  void setViewFrames(const std::string& paths);
  int CountImgList() const;
  void setMsgView();
  void setAppendView();
  void didChange(ui::TextView& textView) override;
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  const std::shared_ptr<AppendImgView>& appendView() const { return appendView_; }
  const foundation::Value& dicParameter() const { return dicParameter_; }
  const std::shared_ptr<ui::AlertView>& alertCoin() const { return alertCoin_; }
  const std::shared_ptr<ui::AlertView>& alertMsg() const { return alertMsg_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Label>& labelPlaceHolder() const { return labelPlaceHolder_; }
  const std::shared_ptr<ui::View>& viewText() const { return viewText_; }
  const std::shared_ptr<ui::View>& viewMsg() const { return viewMsg_; }
  std::shared_ptr<ui::Button> btnSend() const;

 private:
  void onThrow(const foundation::Value& reply);
  // Whether a picture that made it into the form is still uploading: then a toast, and no.
  bool picturesReady() const;

  std::shared_ptr<AppendImgView> appendView_;
  foundation::Value dicParameter_ = foundation::Value::object();
  std::shared_ptr<ui::AlertView> alertCoin_;
  std::shared_ptr<ui::AlertView> alertMsg_;
  std::shared_ptr<ui::View> viewText_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> labelPlaceHolder_;
  std::shared_ptr<ui::View> viewMsg_;
};
