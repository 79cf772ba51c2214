/*
 * Builds the web view once the screen's view has loaded, then points it at the bundled document by
 * a file address.
 */
#include "app/account/login/AgreementViewController.h"

#include "platform/foundation/bundle.h"

void AgreementViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "薇洛用户注册协议", true);
  webView_ = foundation::make<ui::WebView>(view()->bounds());
  webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  webView_->setBackgroundColor(ui::Color::clear());
  webView_->setOpaque(true);
  webView_->setClipsToBounds(false);
  webView_->setScalesPageToFit(true);
  view()->addSubview(webView_);
  const std::string path = foundation::Bundle::main().pathForResource("register", "docx");
  // Without the resource the path is empty and no request is made, which leaves the web view
  // blank.
  if (!path.empty()) webView_->loadRequest("file://" + path);
}
