#include "platform/ui/web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"

namespace {

using foundation::make;

struct PageJournal : ui::WebViewDelegate {
  std::vector<std::string> events;
  bool refuse = false;
  bool shouldStartLoad(ui::WebView&, const std::string& url, ui::WebNavigationType type) override {
    events.push_back("should " + url + (type == ui::WebNavigationType::LinkClicked ? " (link)" : ""));
    return !refuse;
  }
  void didStartLoad(ui::WebView&) override { events.push_back("started"); }
  void didFinishLoad(ui::WebView&) override { events.push_back("finished"); }
  void didFailLoad(ui::WebView&, const std::string& error) override { events.push_back("failed " + error); }
};

TEST(WebView, LoadsAskStartAndWaitForTheTest) {
  testkit::Harness h;
  auto journal = std::make_shared<PageJournal>();
  auto web = make<ui::WebView>();
  web->setDelegate(journal);
  web->loadRequest("http://example.com/girl.html");
  EXPECT_TRUE(journal->events.empty()) << "asked on the next turn of the main loop";
  h.runUntilIdle();
  EXPECT_TRUE(web->isLoading());
  web->finishLoad();
  EXPECT_EQ(journal->events,
            (std::vector<std::string>{"should http://example.com/girl.html", "started", "finished"}));
  EXPECT_EQ(web->currentURL(), "http://example.com/girl.html");
  EXPECT_FALSE(web->canGoBack());

  web->simulateLinkTap("http://example.com/next.html");
  h.runUntilIdle();
  web->failLoad("timed out");
  EXPECT_EQ(journal->events.back(), "failed timed out");
  EXPECT_EQ(web->currentURL(), "http://example.com/girl.html") << "a failed page is not in the history";

  web->simulateLinkTap("http://example.com/next.html");
  h.runUntilIdle();
  web->finishLoad();
  ASSERT_TRUE(web->canGoBack());
  web->goBack();
  h.runUntilIdle();
  web->finishLoad();
  EXPECT_EQ(web->currentURL(), "http://example.com/girl.html");
  EXPECT_TRUE(web->canGoForward());
}

TEST(WebView, RefusedLoadsAndOtherSchemesNeverStart) {
  testkit::Harness h;
  auto journal = std::make_shared<PageJournal>();
  auto web = make<ui::WebView>();
  web->setDelegate(journal);
  web->loadRequest("telprompt:10086");
  h.runUntilIdle();
  EXPECT_EQ(h.openedURLs(), (std::vector<std::string>{"telprompt:10086"}));
  EXPECT_FALSE(web->isLoading());

  journal->refuse = true;
  web->loadRequest("http://example.com/");
  h.runUntilIdle();
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(journal->events, (std::vector<std::string>{"should telprompt:10086", "should http://example.com/"}));

  web->setScriptResult("document.title", "详情");
  EXPECT_EQ(web->evaluateJavaScript("document.title"), "详情");
  EXPECT_EQ(web->evaluateJavaScript("document.documentElement.style.webkitTouchCallout='none';"), "");
  EXPECT_EQ(web->evaluatedScripts().size(), 2u);
}

}  // namespace
