#pragma once

#include <memory>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "platform/ui/label.h"

class InCallChatingList;
class PhoneListView;
class SliderSelectView;

// "匿名随机电话", the root of the random-call tab: the pairs in a call right now, asked for once
// ("velqo/chatinguserlist"), in a flipping list, and the sex slider that starts a random call
// with a partner of the chosen sex, after the login check. Main thread only.
class PhoneVC : public BaseTableViewController {
  FOUNDATION_CLASS(PhoneVC)

 public:
  static constexpr double kSliderWidth = 315;
  static constexpr double kSliderHeight = 70;
  static constexpr double kShortListHeight = 210;
  static constexpr double kTallListHeight = 350;
  static constexpr double kBottomBand = 50;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void getList();
  void setSliderView();
  // Sex 1 (man) or 2 (woman).
  void callSomeOne(int sex);

  const std::vector<std::shared_ptr<InCallChatingList>>& pairs() const { return pairs_; }
  const std::shared_ptr<PhoneListView>& phoneList() const { return phoneList_; }
  const std::shared_ptr<SliderSelectView>& slider() const { return slider_; }
  const std::shared_ptr<ui::View>& sliderContainer() const { return sliderContainer_; }

 private:
  std::vector<std::shared_ptr<InCallChatingList>> pairs_;
  std::shared_ptr<PhoneListView> phoneList_;
  std::shared_ptr<SliderSelectView> slider_;
  std::shared_ptr<ui::View> sliderContainer_;
};
