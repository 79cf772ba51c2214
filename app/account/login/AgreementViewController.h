#pragma once

#include <memory>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/web_view.h"

// The registration agreement "薇洛用户注册协议": the app's document "register.docx" in a web view.
// Main thread only.
class AgreementViewController : public BaseViewController {
  FOUNDATION_CLASS(AgreementViewController)

 public:
  void viewDidLoad() override;
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

 private:
  std::shared_ptr<ui::WebView> webView_;
};
