#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/responder.h"
#include "platform/ui/tab_bar_item.h"

namespace ui {

class NavigationController;
class TabBarController;
class View;

// How a presented screen comes in (stored: presenting takes the same time whatever the style).
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve };

enum class RectEdge : unsigned { None = 0, Top = 1u << 0, Left = 1u << 1, Bottom = 1u << 2, Right = 1u << 3, All = 15 };

// One screen. Its view is made on first use (loadView(), then viewDidLoad()) and fills the
// window, also under translucent bars. Appearance: viewWillAppear and viewWillDisappear come at
// once, viewDidAppear and viewDidDisappear after the transition (push and pop 0.35 s, present
// and dismiss 0.4 s, at once when not animated). A screen popped or dismissed is released at
// the end of its transition: its destructor is its last word. Main thread only.
class ViewController : public Responder {
  FOUNDATION_CLASS(ViewController)

 public:
  static constexpr double kPresentDuration = 0.4;

  ViewController();
  ~ViewController() override;

  // The root view, loaded on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);
  // Makes the root view: the layout registered under nibName() when there is one, else a
  // plain view the size of the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}

  const std::string& nibName() const { return nibName_; }
  void setNibName(std::string name) { nibName_ = std::move(name); }

  const std::string& title() const { return title_; }
  // Also the navigation item's title.
  void setTitle(std::string title);
  NavigationItem& navigationItem() { return *navigationItem_; }
  const std::shared_ptr<NavigationItem>& sharedNavigationItem() const { return navigationItem_; }
  // A navigation controller answers with its root screen's item.
  virtual std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

  // Containment.
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  // The nearest navigation or tab bar controller up the parent chain (or the presenter's).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // Presents full screen over the window, from the root of this screen's containers. Refused
  // (logged) while that root already presents a screen, as on the platform.
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this screen presents, or, when it presents nothing, this screen itself.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

  ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
  // Stored only: screens lay themselves out under the bars and set their insets themselves.
  RectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(RectEdge edges) { edgesForExtendedLayout_ = edges; }
  bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { extendedLayoutIncludesOpaqueBars_ = includes; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }
  // What the bars cover at the top of this screen's view, added (as on the phone) to the content
  // and indicator insets of the view (when it scrolls) or its first subview, when that is a scroll view and the flag
  // above is on; a scroll view resting at the top of its content moves with its inset. Its
  // container calls it as it lays the screen out; a later call replaces the earlier amount.
  void adjustScrollViewInsets(double top);
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual InterfaceOrientationMask supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }

  // The view's superview, else the presenter, else the parent.
  std::shared_ptr<Responder> nextResponder() const override;
  // A screen that accepts it becomes its window's first responder while its view is in one
  // (screens that take motion events do); it stops being it when its view leaves the window.
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const override;

  // Appearance plumbing for containers and windows: begin calls viewWill…, end viewDid…;
  // both pass on to the children that appear with this screen. Repeated calls are ignored.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppeared() const { return appearance_ == Appearance::Appeared; }
  // Appearing or appeared.
  bool isOnScreen() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

 protected:
  // The children that appear and disappear with this screen (the top of a navigation stack,
  // the selected tab).
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return {}; }
  void setParent(std::weak_ptr<ViewController> parent) { parent_ = std::move(parent); }
  friend class NavigationController;
  friend class TabBarController;

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  std::shared_ptr<ViewController> containerRoot();

  std::shared_ptr<View> view_;
  std::string nibName_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
  bool hidesBottomBarWhenPushed_ = false;
  RectEdge edgesForExtendedLayout_ = RectEdge::All;
  bool extendedLayoutIncludesOpaqueBars_ = false;
  bool adjustsScrollViewInsets_ = true;
  std::weak_ptr<View> insetScrollView_;  // the scroll view the amount below was added to
  double scrollInsetTopAdded_ = 0;
};

}  // namespace ui
