#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/index_path.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"

namespace ui {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) = 0;
  // A plain header or footer with this title when the delegate gives no view.
  virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
  virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
  // Swipe to delete: whether the row may be edited, and the user's confirmed edit of it.
  virtual bool canEditRow(TableView&, IndexPath) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// The defaults answer what the table itself is set to.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double heightForRow(TableView& table, IndexPath path);
  virtual double heightForHeader(TableView& table, int section);
  virtual double heightForFooter(TableView& table, int section);
  virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void didDeselectRow(TableView&, IndexPath) {}
  // The edit a swipe on an editable row offers.
  virtual TableViewCellEditingStyle editingStyleForRow(TableView&, IndexPath) {
    return TableViewCellEditingStyle::Delete;
  }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewSeparatorStyle { None, SingleLine };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// Rows in sections, with the platform's visibility rule: reloadData() asks for the counts and
// every height at once; cells are asked for in the next layout pass, only for the rows inside
// the visible band, and rows that leave it go back to the reuse pool. After row inserts and
// deletes the data source's counts must add up, or the update fails loudly (see
// setInconsistencyHandler). Default heights: rows 44, headers and footers 0 (plain) or 10
// (grouped). Main thread only.
class TableView : public ScrollView {
  FOUNDATION_CLASS(TableView)

 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kRowAnimationDuration = 0.3;

  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle style) { separatorStyle_ = style; }
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color) { separatorColor_ = color; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  void registerClass(CellFactory factory, std::string identifier);
  template <class Cell>
  void registerClass(std::string identifier) {
    registerClass(
        [identifier] {
          if constexpr (std::is_constructible_v<Cell, TableViewCellStyle, std::string>) {
            return std::shared_ptr<TableViewCell>(foundation::make<Cell>(TableViewCellStyle::Default, identifier));
          } else {
            auto cell = foundation::make<Cell>();
            cell->setReuseIdentifier(identifier);
            return std::shared_ptr<TableViewCell>(cell);
          }
        },
        identifier);
  }
  // The first object of the named layout is the cell.
  void registerNib(std::string nibName, std::string identifier);
  // A cell from the reuse pool, else a new one of the registered kind, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // The same, but a missing registration fails the table.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath path);

  void reloadData();
  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRows(int section) const;

  // The cell on show for that row, or null when it is not in the visible band.
  std::shared_ptr<TableViewCell> cellForRow(IndexPath path) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // The row under a point of the content.
  std::optional<IndexPath> indexPathForRowAt(Point point) const;
  Rect rectForRow(IndexPath path) const;
  Rect rectForHeader(int section) const;
  // The header view on show for the section, or null.
  std::shared_ptr<View> headerView(int section) const;
  void scrollToRow(IndexPath path, TableViewScrollPosition position, bool animated);

  void selectRow(IndexPath path, bool animated, TableViewScrollPosition position);
  void deselectRow(IndexPath path, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

  void beginUpdates();
  void endUpdates();
  void insertRows(std::vector<IndexPath> paths, TableViewRowAnimation animation);
  void deleteRows(std::vector<IndexPath> paths, TableViewRowAnimation animation);
  void reloadRows(std::vector<IndexPath> paths, TableViewRowAnimation animation);

  void layoutSubviews() override;

  // Test side: a tap on the row: it becomes the selected row and the delegate hears it.
  void simulateTapOnRow(IndexPath path);
  // Test side: a swipe on the row and a tap on its delete button: the data source commits the
  // delete when the row may be edited with the delete style. False when the swipe offered none.
  bool simulateSwipeDelete(IndexPath path);

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
  };
  struct Update {
    enum class Kind { Insert, Delete, Reload } kind;
    std::vector<IndexPath> paths;
  };

  void measure();
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void showCell(IndexPath path, const Rect& rect);
  void layoutSectionViews(double bandTop, double bandBottom);
  void queueUpdate(Update update, TableViewRowAnimation animation, const char* name);
  void applyUpdates();
  static std::optional<int> movedRow(int row, const std::vector<int>& deleted, const std::vector<int>& inserted);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::hex("c8c7cc");
  bool allowsSelection_ = true;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  std::map<std::string, CellFactory> registered_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::optional<IndexPath> selected_;
  bool loaded_ = false;
  int updateDepth_ = 0;
  std::vector<int> countsBeforeUpdate_;
  std::vector<Update> pending_;
};

// What a table does when its data source breaks the rules (counts that do not add up after an
// update, no cell for a row): by default it logs and aborts, as the platform raises; tests
// install a handler that fails the test instead.
void setInconsistencyHandler(std::function<void(const std::string& message)> handler);
void reportInconsistency(const std::string& message);

}  // namespace ui
