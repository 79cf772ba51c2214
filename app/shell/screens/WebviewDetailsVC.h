#pragma once

#include <memory>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/web_view.h"

// The in-app web page: an address a screen hands it, or the newcomer guides. A page that is
// loading shows the blocking spinner; the back button goes back inside the page first.
// Main thread only.
class WebviewDetailsVC : public BaseViewController, public ui::WebViewDelegate {
  FOUNDATION_CLASS(WebviewDetailsVC)

 public:
  // Set before the page is shown.
  void setUrlStr(std::string url) { urlStr_ = std::move(url); }
  const std::string& urlStr() const { return urlStr_; }
  void setIsNews(bool news) { isNews_ = news; }
  bool isNews() const { return isNews_; }
  void setIsHouseGuide(bool houseGuide) { isHouseGuide_ = houseGuide; }
  bool isHouseGuide() const { return isHouseGuide_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void btnLeftClicked() override;
  void btnRightClicked() override {}
  void goDetails() {}

  bool shouldStartLoad(ui::WebView& web, const std::string& url, ui::WebNavigationType type) override;
  void didStartLoad(ui::WebView& web) override;
  void didFinishLoad(ui::WebView& web) override;
  void didFailLoad(ui::WebView& web, const std::string& error) override;

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

 private:
  std::shared_ptr<ui::WebView> webView_;
  std::string urlStr_;
  bool isNews_ = false;
  bool isHouseGuide_ = false;
};
