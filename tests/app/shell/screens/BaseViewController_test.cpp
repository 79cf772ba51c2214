#include "app/shell/screens/BaseViewController.h"

#include <gtest/gtest.h>

#include "app/account/photos/DDPageCtrlViewController.h"
#include "app/account/photos/DDPhotoView.h"
#include "app/calls/VoipCallController.h"
#include "app/discovery/HomeVC.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/CyHudView.h"
#include "platform/foundation/bundle.h"
#include "platform/testing/harness.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::make;

// A screen with a save button on the right.
class Form : public BaseViewController {
 public:
  void save() { ++saves; }
  int saves = 0;
};

std::shared_ptr<ui::Button> barButton(const std::shared_ptr<ui::BarButtonItem>& item) {
  return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

class BaseScreens : public Screens {
 protected:
  // The home tab's root in its navigation controller, as the tab bar has it.
  std::shared_ptr<ui::NavigationController> homeStack() { return h.showInNavigation(make<HomeVC>()); }
};

TEST_F(BaseScreens, AScreenLoadsGreyAndTakesDownAToast) {
  h.showInNavigation(make<Form>());
  CyHudView::showMessage("保存成功");
  auto form = make<Form>();
  h.top()->navigationController()->pushViewController(form, false);
  h.runUntilIdle();
  EXPECT_EQ(form->view()->backgroundColor(), ui::Color::hex("f2f2f2"));
  EXPECT_FALSE(CyHudView::isVisible());
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(BaseScreens, TheTitleIsSizedToItsTextAndTheBarFollowsTheStyle) {
  auto form = make<Form>();
  auto stack = h.showInNavigation(form);
  form->setNavStaus(1, "详情", true);
  auto title = std::dynamic_pointer_cast<ui::Label>(form->navigationItem().titleView());
  ASSERT_EQ(title, form->labelTitle());
  EXPECT_EQ(title->frame(), (ui::Rect{0, 0, 40, 30}));
  EXPECT_EQ(title->textColor(), ui::Color::white());
  EXPECT_EQ(stack->navigationBar().backgroundImage()->name(), "nav_head.png");
  EXPECT_EQ(stack->navigationBar().shadowImage()->size(), (ui::Size{}));
  form->setNavStaus(2, "新手指导", false);
  EXPECT_EQ(title->text(), "新手指导");
  EXPECT_EQ(title->frame().width(), 80);
  EXPECT_EQ(stack->navigationBar().backgroundImage()->name(), "alpha_0.png");
  auto back = barButton(form->navigationItem().leftBarButtonItem());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frame().size, (ui::Size{35, 35}));
  EXPECT_EQ(back->currentImage()->name(), "button_return_alpha0");
  EXPECT_EQ(back->imageEdgeInsets(), (ui::EdgeInsets{0, -23, 0, 0}));

  auto untitled = make<Form>();
  untitled->changeTitle("无标题");
  EXPECT_FALSE(untitled->labelTitle()) << "nothing before the first title";
}

// A chat sets its title by changeTitle after an empty first one; the register form sets a
// longer one after a short one. Either shows whole.
TEST_F(BaseScreens, ALaterTitleIsSizedToItsTextAndShowsWhole) {
  const struct {
    const char* first;
    const char* later;
    double width;
  } cases[] = {{"", "小雨", 40}, {"注册", "用户注册", 80}, {"用户注册", "注册", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.later);
    auto form = make<Form>();
    h.showInNavigation(form);
    form->setNavStaus(1, c.first, true);
    form->changeTitle(c.later);
    EXPECT_EQ(form->labelTitle()->frame().size, (ui::Size{c.width, 30}));
    EXPECT_EQ(form->labelTitle()->shownText(), c.later);
    ui::AttributedString coloured(c.later);
    form->changeTitleWithColor(coloured);
    EXPECT_EQ(form->labelTitle()->frame().size, (ui::Size{c.width, 30}));
  }
}

TEST_F(BaseScreens, BarButtonsAreSizedByTitleOrImage) {
  foundation::Bundle::main().registerImage("icon_share", 22, 22);
  auto form = make<Form>();
  h.showInNavigation(form);
  form->addItemWithTitle("", "icon_share", &Form::save, false);
  EXPECT_EQ(barButton(form->navigationItem().rightBarButtonItem())->frame().size, (ui::Size{32, 40}));
  form->addItemWithTitle("保存", "icon_share", &Form::save, false);
  auto save = barButton(form->navigationItem().rightBarButtonItem());
  EXPECT_EQ(save->frame().size, (ui::Size{35, 40})) << "the title's width + 5, whatever the image";
  EXPECT_EQ(save->contentHorizontalAlignment(), ui::ContentHorizontalAlignment::Right);
  EXPECT_TRUE(h.tap(save));
  EXPECT_EQ(form->saves, 1);
  form->addImageItemWithTitle("", "icon_share", &Form::save, true);
  auto imageItem = barButton(form->navigationItem().leftBarButtonItem());
  EXPECT_EQ(imageItem->frame().size, (ui::Size{40, 40}));
  EXPECT_EQ(imageItem->tag(), BaseViewController::kImageItemTag);
  form->addItemWithHighlighted("star_on", "star_off", &Form::save);
  EXPECT_EQ(barButton(form->navigationItem().rightBarButtonItem())->frame().size, (ui::Size{35, 35}));
}

TEST_F(BaseScreens, BackPopsAPushedScreenAndDismissesAPresentedStack) {
  auto stack = h.showInNavigation(make<Form>());
  auto pushed = make<Form>();
  stack->pushViewController(pushed, false);
  pushed->setNavStaus(1, "详情", true);
  h.runUntilIdle();
  std::weak_ptr<Form> gone = pushed;
  h.tap(barButton(pushed->navigationItem().leftBarButtonItem()));
  pushed.reset();
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(stack->viewControllers().size(), 1u);

  auto modal = make<Form>();
  stack->topViewController()->presentViewController(make<ui::NavigationController>(modal), false);
  modal->setNavStaus(1, "登录", true);
  h.runUntilIdle();
  h.tap(barButton(modal->navigationItem().leftBarButtonItem()));
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(h.presented());
}

TEST_F(BaseScreens, TheTabRootAnswersTheBackSwipeForItsStack) {
  auto stack = homeStack();
  EXPECT_FALSE(h.back()) << "a stack of one";
  stack->pushViewController(make<Form>(), false);
  h.runUntilIdle();
  EXPECT_TRUE(h.back());
  stack->pushViewController(make<VoipCallController>(), false);
  h.runUntilIdle();
  EXPECT_FALSE(h.back()) << "a call screen stays";
  EXPECT_EQ(stack->viewControllers().size(), 2u);
}

TEST_F(BaseScreens, ThePhotoPagerOpensOnceAndClosesOnASingleTap) {
  foundation::Bundle::main().registerImage("thumb", 80, 80);
  auto form = make<Form>();
  auto stack = h.showInNavigation(form);
  form->setNavStaus(1, "相册", true);
  auto thumbnail = ui::ImageView::withImage(ui::Image::named("thumb"));
  thumbnail->setFrame({20, 100, 80, 80});
  form->view()->addSubview(thumbnail);
  const BaseViewController::PhotoDic photos{{"http://127.0.0.1/a.jpg", "http://127.0.0.1/b.jpg"}, 0, {thumbnail}};
  form->showImgWithDic(photos);
  auto pager = form->pagePhotoController();
  form->showImgWithDic(photos);
  EXPECT_EQ(form->pagePhotoController(), pager) << "opened once";
  EXPECT_TRUE(form->isShow());
  EXPECT_FALSE(form->navigationItem().leftBarButtonItem()->isEnabled());
  EXPECT_EQ(pager->pagerView()->superview(), stack->view().get());
  EXPECT_EQ(pager->ori_frame(), "{{20, 100}, {80, 80}}");

  h.advance(DDPageCtrlViewController::kFlightDuration);
  h.tap(h.find<DDPhotoView>());
  EXPECT_FALSE(form->isShow());
  EXPECT_TRUE(form->navigationItem().leftBarButtonItem()->isEnabled());
  EXPECT_EQ(pager->ori_imageView()->frame(), (ui::Rect{20, 100, 80, 80}));
  EXPECT_TRUE(pager->labelCurrent()->isHidden());
  EXPECT_TRUE(pager->pagerView()->superview()) << "until the 0.3-s return ends";
  h.advance(0.3);
  EXPECT_FALSE(pager->pagerView()->superview());
}

TEST_F(BaseScreens, TheProgressDialogRunsItsThirtySeconds) {
  auto form = make<Form>();
  h.showInNavigation(form);
  form->showProgressDialog("上传中");
  auto hud = form->hud();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->labelText(), "上传中");
  EXPECT_EQ(hud->superview(), form->view().get());
  h.advance(30.2);
  EXPECT_GE(hud->progress(), 1.0);
  EXPECT_TRUE(hud->superview()) << "101 steps of 0.3 s";
  h.advance(0.15);
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(form->hud());
}

// A list screen that follows the paging convention, with its requests recorded.
class PagedList : public BaseTableViewController {
 public:
  void viewDidLoad() override {
    BaseTableViewController::viewDidLoad();
    setTableViewWithtytle(ui::TableViewStyle::Plain, true);
    requested.push_back(currentPage());
  }
  void headerRereshing() override {
    BaseTableViewController::headerRereshing();
    requested.push_back(currentPage());
  }
  void footerRereshing() override {
    setCurrentPage(currentPage() + 1);
    requested.push_back(currentPage());
  }
  void answer(int rows) {
    if (currentPage() == 1) muArrayData().clear();
    for (int i = 0; i < rows; ++i) muArrayData().push_back(make<foundation::Object>());
    tableView()->reloadData();
    endRefreash();
  }
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(muArrayData().size()); }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override {
    return make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
  }
  std::vector<int> requested;
};

TEST_F(BaseScreens, APagedListRequestsPagesAndPageOneReplacesTheRows) {
  auto list = make<PagedList>();
  h.showInNavigation(list);
  list->answer(20);
  h.pullUp(list->tableView());
  list->answer(20);
  h.pullUp(list->tableView());
  EXPECT_TRUE(list->tableView()->refresh().isFooterRefreshing());
  list->answer(20);
  EXPECT_FALSE(list->tableView()->refresh().isFooterRefreshing());
  EXPECT_EQ(list->muArrayData().size(), 60u);
  h.pullDown(list->tableView());
  list->answer(20);
  EXPECT_EQ(list->requested, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(list->muArrayData().size(), 20u) << "page 1 replaces the rows";
  EXPECT_FALSE(list->tableView()->refresh().isHeaderRefreshing());
}

TEST_F(BaseScreens, TheBarBackgroundFadesInOverTheFirst64Points) {
  auto list = make<PagedList>();
  auto stack = h.showInNavigation(list);
  list->answer(40);
  list->setNavView();
  ASSERT_TRUE(list->viewNav());
  EXPECT_EQ(list->viewNav()->superview(), &stack->navigationBar());
  EXPECT_EQ(list->viewNav()->frame(), (ui::Rect{0, -20, 320, 64}));
  const std::pair<double, double> offsets[] = {{0, 0}, {32, 0.5}, {64, 1}, {200, 1}, {10, 10.0 / 64}};
  for (const auto& [offset, alpha] : offsets) {
    h.scrollTo(list->tableView(), {0, offset});
    EXPECT_DOUBLE_EQ(list->viewNav()->backgroundColor()->a, alpha) << offset;
    EXPECT_EQ(list->viewNav()->backgroundColor()->hexText(), "fe4a7a");
  }
}

}  // namespace
