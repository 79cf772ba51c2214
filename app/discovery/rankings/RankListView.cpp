/*
 * Fills a two-column table from one reply: setUpRequestUrl stores the path and sex, getData posts
 * the request, and onData swaps the entries and reloads the rows. The path also picks the model
 * that parses the reply, so entries are held as foundation::Object and a tap has to cast one back
 * to a person. Each card's button carries its entry's index as tag, which ties cellForRow to
 * btnRankClicked. The path must be set before getData runs.
 */
#include "app/discovery/rankings/RankListView.h"

#include "app/discovery/rankings/RankCell.h"
#include "app/discovery/rankings/RankHouseMD.h"
#include "app/discovery/rankings/RankPerItems.h"
#include "app/discovery/rankings/RankPerMD.h"
#include "app/discovery/rankings/RankingVC.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

RankListView::RankListView(ui::Rect frame, ui::TableViewStyle style) : ui::View(frame), style_(style) {}

void RankListView::didInit() {
  ui::View::didInit();
  tableView_ = foundation::make<ui::TableView>(bounds(), style_);
  tableView_->setDataSource(weakSelf<RankListView>());
  tableView_->setDelegate(weakSelf<RankListView>());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clear());
  // The table keeps this closure and the view owns the table, so a strong capture would form a
  // cycle and neither would be released.
  std::weak_ptr<RankListView> weak = weakSelf<RankListView>();
  tableView_->refresh().addHeader([weak] {
    if (auto page = weak.lock()) page->headerRereshing();
  });
  addSubview(tableView_);
}

void RankListView::setUpRequestUrl(std::string url, int sex) {
  requestUrl_ = std::move(url);
  sex_ = sex;
}

void RankListView::headerRereshing() {
  currentPage_ = 1;
  getData();
}

void RankListView::getData() {
  HYActivityIndicator::startActivityAnimation(*this);
  foundation::Value parameters = foundation::Value::object();
  if (sex_ != 0) parameters["sex"] = sex_;
  std::weak_ptr<RankListView> weak = weakSelf<RankListView>();
  NetWorkConnect::manager()->postDataWith(parameters, requestUrl_, [weak](const foundation::Value& reply, const auto&) {
    if (auto page = weak.lock()) page->onData(reply);
  });
}

// A failed request comes with no reply: the page empties and is asked for again when shown.
void RankListView::onData(const foundation::Value& reply) {
  // Replaced, not appended to: a reply holds the whole ranking, so a pull down would otherwise
  // double every entry.
  muArrayData_.clear();
  if (requestUrl_ == kAllCharmRankPath || requestUrl_ == kTodayCharmRankPath) {
    const auto model = RankPerMD::modelObjectWithDictionary(reply);
    muArrayData_.assign(model->items().begin(), model->items().end());
  } else {
    const auto model = RankHouseMD::modelObjectWithDictionary(reply);
    muArrayData_.assign(model->items().begin(), model->items().end());
  }
  tableView_->refresh().headerEndRefreshing();
  tableView_->reloadData();
}

// Rounds up so that an odd last entry gets its own row: 5 entries give 3 rows, none give 0.
int RankListView::numberOfRows(ui::TableView&, int) { return static_cast<int>((muArrayData_.size() + 1) / 2); }

double RankListView::heightForRow(ui::TableView&, ui::IndexPath) {
  return (ui::Screen::main().bounds().width() - 40) / 2 + 55;
}

std::shared_ptr<ui::TableViewCell> RankListView::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<RankCell>(table, RankCell::kIdentifier, RankCell::kLayoutName);
  if (!cell) return nullptr;
  // Row 2 shows entries 4 and 5; with 5 entries in all, the right one is null.
  const auto leftIndex = static_cast<std::size_t>(path.row) * 2;
  if (leftIndex >= muArrayData_.size()) return cell;
  const auto& left = muArrayData_[leftIndex];
  const auto right = leftIndex + 1 < muArrayData_.size() ? muArrayData_[leftIndex + 1] : nullptr;
  cell->setLeftData(left, right, rankStyle());
  const std::shared_ptr<RankItemView> cards[] = {cell->viewLeft(), cell->viewRight()};
  for (std::size_t i = 0; i < 2; ++i) {
    auto& button = cards[i]->btnBottom();
    // Cells are reused, so the tags are written on each pass. In an odd list the last right tag
    // equals the entry count, which btnRankClicked rejects.
    button->setTag(static_cast<int>(leftIndex + i));
    button->addTarget(weakSelf<RankListView>(), &RankListView::btnRankClicked, ui::ControlEvent::TouchUpInside);
  }
  return cell;
}

void RankListView::btnRankClicked(ui::Button& button) {
  const int index = button.tag();
  if (index < 0 || index >= static_cast<int>(muArrayData_.size())) return;
  // Gives null for an entry that is not a RankPerItems, and the tap then ends without opening a
  // page.
  auto person = std::dynamic_pointer_cast<RankPerItems>(muArrayData_[static_cast<std::size_t>(index)]);
  auto screen = weakVC_.lock();
  auto navigation = screen ? screen->navigationController() : nullptr;
  if (!person || !navigation) return;
  PersonScreen::push(*screen, person->userId());
}
