#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class WebView;

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoad(WebView&, const std::string& /*url*/, WebNavigationType) { return true; }
  virtual void didStartLoad(WebView&) {}
  virtual void didFinishLoad(WebView&) {}
  virtual void didFailLoad(WebView&, const std::string& /*error*/) {}
};

// A web page. Nothing is fetched or rendered: a load asks the delegate (on the next turn of the
// main loop), starts, and stays loading until the test finishes or fails it. Links of schemes
// other than http(s), file and about go to Application::openURL instead. Finished pages make
// the back and forward history. Main thread only.
class WebView : public View {
  FOUNDATION_CLASS(WebView)

 public:
  explicit WebView(Rect frame = {});

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(std::string url);
  void loadHTMLString(std::string html, std::string baseURL);
  void goBack();
  void goForward();
  void reload();
  void stopLoading();
  bool canGoBack() const { return current_ > 0; }
  bool canGoForward() const { return current_ >= 0 && static_cast<size_t>(current_) + 1 < history_.size(); }
  bool isLoading() const { return loading_; }
  // The page on show ("" before the first finished load).
  std::string currentURL() const;
  const std::string& html() const { return html_; }
  // The result the page gives for a script ("" unless a test set one).
  std::string evaluateJavaScript(const std::string& script);

  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

  // Test side.
  void finishLoad();
  void failLoad(std::string error);
  // The user follows a link on the page.
  void simulateLinkTap(std::string url);
  void setScriptResult(std::string script, std::string result) { scriptResults_[std::move(script)] = std::move(result); }
  const std::vector<std::string>& evaluatedScripts() const { return evaluatedScripts_; }
  // Every address a load was started for, in order.
  const std::vector<std::string>& requestedURLs() const { return requested_; }

 private:
  void navigate(std::string url, WebNavigationType type, int historyIndex);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::vector<std::string> history_;
  int current_ = -1;
  std::string pendingURL_;
  WebNavigationType pendingType_ = WebNavigationType::Other;
  int pendingIndex_ = -1;  // the history entry a back or forward load returns to
  bool loading_ = false;
  std::string html_;
  bool scalesPageToFit_ = false;
  std::map<std::string, std::string> scriptResults_;
  std::vector<std::string> evaluatedScripts_;
  std::vector<std::string> requested_;
};

}  // namespace ui
