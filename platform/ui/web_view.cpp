#include "platform/ui/web_view.h"

#include <algorithm>

#include "platform/base/run_loop.h"
#include "platform/ui/application.h"

namespace ui {
namespace {

bool loadsInPage(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos) return true;  // relative: the page's own scheme
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about";
}

}  // namespace

WebView::WebView(Rect frame) : View(frame) {}

std::string WebView::currentURL() const { return current_ >= 0 ? history_[static_cast<size_t>(current_)] : ""; }

void WebView::loadRequest(std::string url) { navigate(std::move(url), WebNavigationType::Other, -1); }

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  html_ = std::move(html);
  navigate(baseURL.empty() ? "about:blank" : std::move(baseURL), WebNavigationType::Other, -1);
}

void WebView::goBack() {
  if (canGoBack()) navigate(history_[static_cast<size_t>(current_ - 1)], WebNavigationType::BackForward, current_ - 1);
}

void WebView::goForward() {
  if (canGoForward()) navigate(history_[static_cast<size_t>(current_ + 1)], WebNavigationType::BackForward, current_ + 1);
}

void WebView::reload() {
  if (current_ >= 0) navigate(currentURL(), WebNavigationType::Reload, current_);
}

void WebView::stopLoading() { loading_ = false; }

void WebView::simulateLinkTap(std::string url) { navigate(std::move(url), WebNavigationType::LinkClicked, -1); }

void WebView::navigate(std::string url, WebNavigationType type, int historyIndex) {
  std::weak_ptr<WebView> weak = weakSelf<WebView>();
  foundation::RunLoop::main().post([weak, url = std::move(url), type, historyIndex] {
    auto web = weak.lock();
    if (!web) return;
    if (auto delegate = web->delegate_.lock(); delegate && !delegate->shouldStartLoad(*web, url, type)) return;
    if (!loadsInPage(url)) {
      Application::shared().openURL(url);
      return;
    }
    web->pendingURL_ = url;
    web->pendingType_ = type;
    web->pendingIndex_ = historyIndex;
    web->loading_ = true;
    web->requested_.push_back(url);
    if (auto delegate = web->delegate_.lock()) delegate->didStartLoad(*web);
  });
}

void WebView::finishLoad() {
  if (!loading_) return;
  auto keepAlive = self<WebView>();
  loading_ = false;
  if (pendingIndex_ >= 0) {
    current_ = pendingIndex_;
  } else {
    history_.resize(static_cast<size_t>(current_ + 1));
    history_.push_back(pendingURL_);
    current_ = static_cast<int>(history_.size()) - 1;
  }
  if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

void WebView::failLoad(std::string error) {
  if (!loading_) return;
  auto keepAlive = self<WebView>();
  loading_ = false;
  if (auto delegate = delegate_.lock()) delegate->didFailLoad(*this, error);
}

std::string WebView::evaluateJavaScript(const std::string& script) {
  evaluatedScripts_.push_back(script);
  auto found = scriptResults_.find(script);
  return found == scriptResults_.end() ? std::string() : found->second;
}

}  // namespace ui
