#include "platform/ui/table_view.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/ui/animation_log.h"
#include "platform/ui/label.h"
#include "platform/ui/nib.h"

namespace ui {
namespace {

std::function<void(const std::string&)>& inconsistencyHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

constexpr double kGroupedSectionGap = 10;
constexpr double kTitleInset = 15;

std::shared_ptr<View> titledView(const std::string& title, double width, double height) {
  auto view = foundation::make<View>(Rect{0, 0, width, height});
  auto label = foundation::make<Label>(Rect{kTitleInset, 0, width - 2 * kTitleInset, height});
  label->setText(title);
  label->setFont(Font::boldSystem(14));
  view->addSubview(label);
  return view;
}

}  // namespace

void setInconsistencyHandler(std::function<void(const std::string&)> handler) {
  inconsistencyHandler() = std::move(handler);
}

void reportInconsistency(const std::string& message) {
  if (const auto& handler = inconsistencyHandler()) {
    handler(message);
    return;
  }
  foundation::logf("Table inconsistency: %s", message.c_str());
  std::abort();
}

double TableViewDelegate::heightForRow(TableView& table, IndexPath) { return table.rowHeight(); }
double TableViewDelegate::heightForHeader(TableView& table, int) { return table.sectionHeaderHeight(); }
double TableViewDelegate::heightForFooter(TableView& table, int) { return table.sectionFooterHeight(); }

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Grouped ? kGroupedSectionGap : 0),
      sectionFooterHeight_(style == TableViewStyle::Grouped ? kGroupedSectionGap : 0) {
  setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  delegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (loaded_) measure();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) measure();
}

void TableView::registerClass(CellFactory factory, std::string identifier) {
  registered_[std::move(identifier)] = std::move(factory);
}

void TableView::registerNib(std::string nibName, std::string identifier) {
  registerClass(
      [nibName, identifier]() -> std::shared_ptr<TableViewCell> {
        const auto objects = Nib::load(nibName);
        auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<TableViewCell>(objects.front());
        if (cell) cell->setReuseIdentifier(identifier);
        return cell;
      },
      identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  if (auto pooled = pool_.find(identifier); pooled != pool_.end() && !pooled->second.empty()) {
    auto cell = std::move(pooled->second.back());
    pooled->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  if (auto factory = registered_.find(identifier); factory != registered_.end()) return factory->second();
  return nullptr;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
  auto cell = dequeueReusableCell(identifier);
  if (!cell) reportInconsistency("unable to dequeue a cell with identifier " + identifier);
  return cell;
}

int TableView::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowHeights.size());
}

void TableView::measure() {
  auto dataSource = dataSource_.lock();
  auto delegate = delegate_.lock();
  const int sectionCount = dataSource ? std::max(0, dataSource->numberOfSections(*this)) : 0;
  sections_.assign(static_cast<size_t>(sectionCount), Section{});
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  for (int s = 0; s < sectionCount; ++s) {
    Section& section = sections_[static_cast<size_t>(s)];
    section.top = y;
    section.headerHeight = delegate ? delegate->heightForHeader(*this, s) : sectionHeaderHeight_;
    section.footerHeight = delegate ? delegate->heightForFooter(*this, s) : sectionFooterHeight_;
    y += section.headerHeight;
    const int rows = std::max(0, dataSource->numberOfRows(*this, s));
    for (int r = 0; r < rows; ++r) {
      const double height = delegate ? delegate->heightForRow(*this, {s, r}) : rowHeight_;
      section.rowTops.push_back(y);
      section.rowHeights.push_back(height);
      y += height;
    }
    y += section.footerHeight;
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  setContentSize({bounds().width(), y});
  setNeedsLayout();
}

void TableView::reloadData() {
  auto keepAlive = self<TableView>();
  loaded_ = true;
  const auto shown = visible_;
  visible_.clear();
  for (const auto& [path, cell] : shown) recycle(cell);
  for (auto& [section, view] : headers_) view->removeFromSuperview();
  for (auto& [section, view] : footers_) view->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  selected_.reset();
  measure();
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  cell->setSelected(false);
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

Rect TableView::rectForRow(IndexPath path) const {
  if (path.row < 0 || path.row >= numberOfRows(path.section)) return {};
  const Section& section = sections_[static_cast<size_t>(path.section)];
  return {0, section.rowTops[static_cast<size_t>(path.row)], bounds().width(),
          section.rowHeights[static_cast<size_t>(path.row)]};
}

Rect TableView::rectForHeader(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const Section& s = sections_[static_cast<size_t>(section)];
  return {0, s.top, bounds().width(), s.headerHeight};
}

void TableView::showCell(IndexPath path, const Rect& rect) {
  auto dataSource = dataSource_.lock();
  if (!dataSource) return;
  auto cell = dataSource->cellForRow(*this, path);
  if (!cell) {
    reportInconsistency("the data source returned no cell for a row");
    return;
  }
  cell->setFrame(rect);
  cell->setSelected(selected_ == path);
  insertSubview(cell, 0);
  visible_[path] = cell;
  if (auto delegate = delegate_.lock()) delegate->willDisplayCell(*this, *cell, path);
}

void TableView::layoutSubviews() {
  auto keepAlive = self<TableView>();
  if (!loaded_) reloadData();
  const double width = bounds().width();
  if (contentSize().width != width) setContentSize({width, contentSize().height});
  if (tableHeaderView_) {
    const Rect frame = tableHeaderView_->frame();
    tableHeaderView_->setFrame({0, 0, width, frame.height()});
  }
  if (tableFooterView_) {
    const Rect frame = tableFooterView_->frame();
    tableFooterView_->setFrame({0, contentSize().height - frame.height(), width, frame.height()});
  }

  const double bandTop = contentOffset().y;
  const double bandBottom = bandTop + bounds().height();
  const auto inBand = [&](const Rect& rect) {
    return rect.height() > 0 && rect.minY() < bandBottom && rect.maxY() > bandTop;
  };
  const auto shown = visible_;
  for (const auto& [path, cell] : shown) {
    const Rect rect = rectForRow(path);
    if (inBand(rect)) {
      cell->setFrame(rect);
    } else {
      visible_.erase(path);
      recycle(cell);
    }
  }
  for (int s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[static_cast<size_t>(s)];
    for (int r = 0; r < static_cast<int>(section.rowHeights.size()); ++r) {
      const IndexPath path{s, r};
      const Rect rect = rectForRow(path);
      if (rect.minY() >= bandBottom) break;
      if (inBand(rect) && !visible_.count(path)) showCell(path, rect);
    }
  }
  layoutSectionViews(bandTop, bandBottom);
}

void TableView::layoutSectionViews(double bandTop, double bandBottom) {
  auto dataSource = dataSource_.lock();
  auto delegate = delegate_.lock();
  const auto place = [&](std::map<int, std::shared_ptr<View>>& views, int s, const Rect& rect, bool header) {
    const bool shows = rect.height() > 0 && rect.minY() < bandBottom && rect.maxY() > bandTop;
    auto found = views.find(s);
    if (!shows) {
      if (found != views.end()) {
        found->second->removeFromSuperview();
        views.erase(found);
      }
      return;
    }
    if (found == views.end()) {
      std::shared_ptr<View> view;
      if (delegate) view = header ? delegate->viewForHeader(*this, s) : delegate->viewForFooter(*this, s);
      if (!view && dataSource) {
        const std::string title = header ? dataSource->titleForHeader(*this, s) : dataSource->titleForFooter(*this, s);
        if (!title.empty()) view = titledView(title, rect.width(), rect.height());
      }
      if (!view) return;
      addSubview(view);
      found = views.emplace(s, view).first;
    }
    found->second->setFrame(rect);
  };
  for (int s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[static_cast<size_t>(s)];
    place(headers_, s, {0, section.top, bounds().width(), section.headerHeight}, true);
    const double footerTop = section.rowTops.empty() ? section.top + section.headerHeight
                                                     : section.rowTops.back() + section.rowHeights.back();
    place(footers_, s, {0, footerTop, bounds().width(), section.footerHeight}, false);
  }
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath path) const {
  auto found = visible_.find(path);
  return found == visible_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (const auto& [path, cell] : visible_) paths.push_back(path);
  return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [path, shown] : visible_) {
    if (shown.get() == &cell) return path;
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAt(Point point) const {
  for (int s = 0; s < numberOfSections(); ++s) {
    for (int r = 0; r < numberOfRows(s); ++r) {
      if (rectForRow({s, r}).contains(point)) return IndexPath{s, r};
    }
  }
  return std::nullopt;
}

std::shared_ptr<View> TableView::headerView(int section) const {
  auto found = headers_.find(section);
  return found == headers_.end() ? nullptr : found->second;
}

void TableView::scrollToRow(IndexPath path, TableViewScrollPosition position, bool animated) {
  const Rect rect = rectForRow(path);
  const EdgeInsets insets = contentInset();
  Point offset = contentOffset();
  switch (position) {
    case TableViewScrollPosition::Top:
      offset.y = rect.minY() - insets.top;
      break;
    case TableViewScrollPosition::Middle:
      offset.y = rect.midY() - bounds().height() / 2;
      break;
    case TableViewScrollPosition::Bottom:
      offset.y = rect.maxY() - bounds().height() + insets.bottom;
      break;
    case TableViewScrollPosition::None:
      scrollRectToVisible(rect, animated);
      return;
  }
  setContentOffset(clampedOffset(offset), animated);
}

void TableView::selectRow(IndexPath path, bool animated, TableViewScrollPosition position) {
  if (path.row < 0 || path.row >= numberOfRows(path.section)) return;
  if (selected_ && *selected_ != path) {
    if (auto cell = cellForRow(*selected_)) cell->setSelected(false, animated);
  }
  selected_ = path;
  if (auto cell = cellForRow(path)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRow(path, position, animated);
}

void TableView::deselectRow(IndexPath path, bool animated) {
  if (selected_ != path) return;
  selected_.reset();
  if (auto cell = cellForRow(path)) cell->setSelected(false, animated);
}

void TableView::simulateTapOnRow(IndexPath path) {
  if (!allowsSelection_ || path.row < 0 || path.row >= numberOfRows(path.section)) return;
  auto keepAlive = self<TableView>();
  auto delegate = delegate_.lock();
  if (selected_ && *selected_ != path) {
    const IndexPath previous = *selected_;
    deselectRow(previous, false);
    if (delegate) delegate->didDeselectRow(*this, previous);
  }
  selectRow(path, false, TableViewScrollPosition::None);
  if (delegate) delegate->didSelectRow(*this, path);
}

bool TableView::simulateSwipeDelete(IndexPath path) {
  if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 || path.row >= numberOfRows(path.section)) {
    return false;
  }
  auto keepAlive = self<TableView>();
  auto dataSource = dataSource_.lock();
  if (!dataSource || !dataSource->canEditRow(*this, path)) return false;
  auto delegate = delegate_.lock();
  const auto style = delegate ? delegate->editingStyleForRow(*this, path) : TableViewCellEditingStyle::Delete;
  if (style != TableViewCellEditingStyle::Delete) return false;
  dataSource->commitEditingStyle(*this, style, path);
  return true;
}

void TableView::beginUpdates() {
  if (updateDepth_++ > 0) return;
  countsBeforeUpdate_.clear();
  for (int s = 0; s < numberOfSections(); ++s) countsBeforeUpdate_.push_back(numberOfRows(s));
  pending_.clear();
}

void TableView::endUpdates() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  applyUpdates();
}

void TableView::queueUpdate(Update update, TableViewRowAnimation, const char* name) {
  if (AnimationLog::shared().isRecording()) {
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::View;
    record.startTime = foundation::clock().now();
    record.duration = kRowAnimationDuration;
    record.changes.push_back({weakSelf<View>(), className(), name});
    AnimationLog::shared().add(std::move(record));
  }
  const bool alone = updateDepth_ == 0;
  if (alone) beginUpdates();
  pending_.push_back(std::move(update));
  if (alone) endUpdates();
}

void TableView::insertRows(std::vector<IndexPath> paths, TableViewRowAnimation animation) {
  queueUpdate({Update::Kind::Insert, std::move(paths)}, animation, "insertRows");
}

void TableView::deleteRows(std::vector<IndexPath> paths, TableViewRowAnimation animation) {
  queueUpdate({Update::Kind::Delete, std::move(paths)}, animation, "deleteRows");
}

void TableView::reloadRows(std::vector<IndexPath> paths, TableViewRowAnimation animation) {
  queueUpdate({Update::Kind::Reload, std::move(paths)}, animation, "reloadRows");
}

std::optional<int> TableView::movedRow(int row, const std::vector<int>& deleted, const std::vector<int>& inserted) {
  if (std::binary_search(deleted.begin(), deleted.end(), row)) return std::nullopt;
  int moved = row - static_cast<int>(std::lower_bound(deleted.begin(), deleted.end(), row) - deleted.begin());
  for (int at : inserted) {
    if (at <= moved) ++moved;
  }
  return moved;
}

void TableView::applyUpdates() {
  auto keepAlive = self<TableView>();
  const auto updates = std::move(pending_);
  pending_.clear();
  if (!loaded_) return;
  const size_t sectionCount = countsBeforeUpdate_.size();
  std::vector<std::vector<int>> deleted(sectionCount), inserted(sectionCount);
  std::set<IndexPath> reloaded;
  for (const Update& update : updates) {
    for (const IndexPath& path : update.paths) {
      if (path.section < 0 || static_cast<size_t>(path.section) >= sectionCount) {
        reportInconsistency("an update names a section the table does not have");
        return;
      }
      if (update.kind == Update::Kind::Insert) inserted[static_cast<size_t>(path.section)].push_back(path.row);
      if (update.kind == Update::Kind::Delete) deleted[static_cast<size_t>(path.section)].push_back(path.row);
      if (update.kind == Update::Kind::Reload) reloaded.insert(path);
    }
  }
  auto dataSource = dataSource_.lock();
  const int sectionsNow = dataSource ? dataSource->numberOfSections(*this) : 0;
  if (static_cast<size_t>(sectionsNow) != sectionCount) {
    reportInconsistency("invalid update: the number of sections changed without section updates");
    return;
  }
  for (size_t s = 0; s < sectionCount; ++s) {
    std::sort(deleted[s].begin(), deleted[s].end());
    std::sort(inserted[s].begin(), inserted[s].end());
    const int expected = countsBeforeUpdate_[s] + static_cast<int>(inserted[s].size()) - static_cast<int>(deleted[s].size());
    const int actual = dataSource->numberOfRows(*this, static_cast<int>(s));
    if (actual != expected) {
      reportInconsistency("invalid update: invalid number of rows in section " + std::to_string(s) + ": " +
                          std::to_string(actual) + " after the update, " + std::to_string(countsBeforeUpdate_[s]) +
                          " before, " + std::to_string(inserted[s].size()) + " inserted, " +
                          std::to_string(deleted[s].size()) + " deleted");
      return;
    }
  }
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  for (const auto& [path, cell] : visible_) {
    const auto s = static_cast<size_t>(path.section);
    const auto row = reloaded.count(path) ? std::nullopt : movedRow(path.row, deleted[s], inserted[s]);
    if (row) {
      moved[{path.section, *row}] = cell;
    } else {
      recycle(cell);
    }
  }
  visible_ = std::move(moved);
  if (selected_) {
    const auto row = movedRow(selected_->row, deleted[static_cast<size_t>(selected_->section)],
                              inserted[static_cast<size_t>(selected_->section)]);
    selected_ = row ? std::optional<IndexPath>(IndexPath{selected_->section, *row}) : std::nullopt;
  }
  measure();
}

}  // namespace ui
