#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/discovery/bottles/BottleMD.h"
#include "app/discovery/bottles/CommentView.h"
#include "app/discovery/bottles/DriftDetailsMD.h"
#include "app/shell/screens/BaseTableViewController.h"

// The paths of answering a caught bottle and of throwing it back.
inline constexpr const char* kReplyDriftBottlePath = "/velqo/replydriftingbottle";
inline constexpr const char* kThrowBackBottlePath = "/velqo/throwbackbottle";

// A caught bottle as a bubble under its thrower's head, with "扔回海里" (tag 100) and "回复"
// (tag 101) along the bottom. A reply is typed in the comment panel; either action, once the
// server accepts it, closes the screen. Tapping the head opens the thrower's page. Main
// thread only.
class ScoopVC : public BaseTableViewController {
  FOUNDATION_CLASS(ScoopVC)

 public:
  static constexpr double kBarHeight = 50;
  static constexpr double kLeaveDelay = 0.4;
  static constexpr const char* kReplyPlaceHolder = "写给TA的话……";
  static constexpr const char* kReplied = "回复成功";
  static constexpr const char* kThrownBack = "已扔回海里";

  void viewDidLoad() override;

  void setBottleMD(std::shared_ptr<BottleMD> bottle) { bottleMD_ = std::move(bottle); }
  const std::shared_ptr<BottleMD>& bottleMD() const { return bottleMD_; }
  const std::shared_ptr<DriftDetailsMD>& driftDetails() const { return driftDetails_; }

  void saveComment(const std::optional<std::string>& text);
  void throwBack();
  void buttonClicked(ui::Button& button);
  void showCommentView(const std::string& placeHolder);
  void tapClicked();
  void setBottomBtns();
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }

  int numberOfRows(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;

 private:
  // Closes the screen after a short toast when the server took the action.
  void onAnswer(const foundation::Value& reply, const char* done);

  std::shared_ptr<DriftDetailsMD> driftDetails_;
  std::shared_ptr<BottleMD> bottleMD_;
  std::shared_ptr<ui::View> viewBottom_;
};
