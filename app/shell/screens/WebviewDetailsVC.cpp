#include "app/shell/screens/WebviewDetailsVC.h"

#include "app/shell/AppSettings.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/UserModel.h"

namespace {

// No long-press menu on the page.
constexpr const char* kNoCalloutScript = "document.documentElement.style.webkitTouchCallout='none';";

}  // namespace

void WebviewDetailsVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::string title = "详情";
  if (isNews_ || isHouseGuide_) {
    title = "新手指导";
    const bool female = UserModel::sharedInstance()->sex() == 2;
    const char* page = isNews_ ? (female ? "girl.html" : "boy.html") : (female ? "girlhome.html" : "boyhome.html");
    urlStr_ = AppSettings::current()->services.guideWebHost + page;
  }
  setNavStaus(1, title, true);
  webView_ = foundation::make<ui::WebView>(view()->bounds());
  webView_->setDelegate(weakSelf<WebviewDetailsVC>());
  webView_->setScalesPageToFit(true);
  webView_->setOpaque(true);
  webView_->setBackgroundColor(ui::Color::clear());
  webView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  webView_->setClipsToBounds(false);
  view()->addSubview(webView_);
  // Pages are never answered from a cache: the web view keeps none.
  webView_->loadRequest(urlStr_);
}

void WebviewDetailsVC::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // A page still loading when the screen goes would leave its spinner running.
  if (webView_ && webView_->isLoading()) {
    webView_->stopLoading();
    HYActivityIndicator::stopActivityAnimation();
  }
}

void WebviewDetailsVC::btnLeftClicked() {
  if (webView_ && webView_->canGoBack()) {
    webView_->goBack();
    return;
  }
  BaseViewController::btnLeftClicked();
}

bool WebviewDetailsVC::shouldStartLoad(ui::WebView&, const std::string&, ui::WebNavigationType) { return true; }

// The spinner starts with the load itself, not when the load is asked for: links the system
// opens instead (telephone, store) never finish or fail here, and would leave it running.
void WebviewDetailsVC::didStartLoad(ui::WebView&) { HYActivityIndicator::startActivityAnimation(*view()); }

void WebviewDetailsVC::didFinishLoad(ui::WebView& web) {
  HYActivityIndicator::stopActivityAnimation();
  web.evaluateJavaScript(kNoCalloutScript);
}

void WebviewDetailsVC::didFailLoad(ui::WebView&, const std::string&) { HYActivityIndicator::stopActivityAnimation(); }
