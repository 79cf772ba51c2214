#pragma once

#include <memory>
#include <string>

#include "app/calls/EvaluationScreen.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class PersonInfoModel;

// "通话评价": after a priced voice call, whether the user liked the partner, sent to
// "velqo/evalchat" (eval 1 liked, 2 not). Each tap sends; after a success, or on "X", the
// screen goes back to the chat screen the call came from, else to the screen under the call
// screen. Main thread only.
class EvaluationVC : public BaseViewController, public EvaluationScreen {
  FOUNDATION_CLASS(EvaluationVC)

 public:
  static constexpr const char* kEvaluatePath = "velqo/evalchat";
  static constexpr int kLiked = 1;
  static constexpr int kNotLiked = 2;
  // The toast of a success, and the wait before going back.
  static constexpr double kDoneToastSeconds = 0.5;
  static constexpr double kLeaveDelay = 0.5;

  void setPersonMD(std::shared_ptr<PersonInfoModel> person) override { personMD_ = std::move(person); }
  void setChatID(const std::string& chatID) override { chatID_ = chatID; }
  const std::string& chatID() const { return chatID_; }

  void viewDidLoad() override;
  // The left bar button "X" and the end of a successful answer.
  void btnLeftClicked() override;
  void evaluate(int eval);

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
  const std::shared_ptr<ui::Button>& btnLike() const { return btnLike_; }
  const std::shared_ptr<ui::Button>& btnDislike() const { return btnDislike_; }

 private:
  std::shared_ptr<ui::Button> addAnswerButton(ui::View& row, const std::string& image, const std::string& caption,
                                              double x, void (EvaluationVC::*action)());
  void likeClicked() { evaluate(kLiked); }
  void dislikeClicked() { evaluate(kNotLiked); }

  std::shared_ptr<PersonInfoModel> personMD_;
  std::string chatID_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> labelName_;
  std::shared_ptr<ui::Button> btnLike_;
  std::shared_ptr<ui::Button> btnDislike_;
};
