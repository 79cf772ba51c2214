#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/CustomEmojiView.h"
#include "app/chat/screen/ChatPowerMD.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/links/ChatScreen.h"
#include "app/shell/models/PersonInfoModel.h"
#include "app/shell/categories/Responder+Custom.h"
#include "app/shell/views/WalterLineBtn.h"
#include "platform/foundation/value.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/growing_text_view.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/index_path.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"

class GiftItems;

// Names of the chat screen's own notifications.
inline constexpr const char* kNotificationScrollTable = "KNOTIFICATION_ScrollTable";
inline constexpr const char* kNotificationRefreshMoreData = "KNOTIFICATION_RefreshMoreData";

// The chat screen: one conversation with one peer (or group), newest message at the bottom,
// with the input bar, the bottom panel (write, hold to talk, call), the gift and more buttons,
// and the rows of the message list. The system assistant's conversation is read-only.
// Main thread only, except the filter and the completion searches, which hop off it and back.
class ChatViewController : public BaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::GrowingTextViewDelegate,
                           public ui::AlertViewDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::ImagePickerControllerDelegate,
                           public CustomEventHandler,
                           public CustomEmojiViewDelegate,
                           public ChatScreen {
  FOUNDATION_CLASS(ChatViewController)

 public:
  static constexpr int kPageSize = 15;
  static constexpr std::int64_t kTimeStripGapMs = 180000;
  static constexpr double kPlaceholderRowHeight = 44;
  static constexpr double kTimeStripHeight = 30;
  static constexpr double kGroupNameLineHeight = 15;
  static constexpr double kGiftRowHeightWithTime = 120;
  static constexpr double kGiftRowHeight = 100;
  static constexpr double kContainerHeight = 153;
  static constexpr double kEmojiPanelHeight = 216;
  static constexpr int kMenuSheetTag = -100;
  static constexpr int kResendAlertTag = 1500;
  static constexpr int kVipAlertTag = 200;
  static constexpr double kPhotoHeight = 960;
  static constexpr double kThumbnailHeight = 90;
  static constexpr double kJpegQuality = 0.5;

  ~ChatViewController() override;

  void initWithSessionId(std::string sessionId);
  void initWithSessionId(const std::string& sessionId, const std::string& headPath, const std::string& name,
                         std::int64_t sex) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Opening requests.
  void getInfo();
  void getChatPower();
  void getSensitiveWords();

  // The list.
  void refreshTableView(const std::shared_ptr<QVMessage>& appended);
  void loadMoreMessage();
  void reloadTableView();
  void scrollViewToBottom(bool animated);
  void scrollTableView();
  void clearTableView();
  void endOperation();
  void willBeginDragging(ui::ScrollView& scrollView) override;

  // Navigation-bar buttons, gifts and coins.
  void clearBtnClicked();
  void giveGift(const std::shared_ptr<GiftItems>& gift, std::int64_t count);
  void btnMoreClicked();
  void showCoin();
  void upDateState(std::int64_t type, const std::optional<std::string>& content);

  // Rows.
  int numberOfRows(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;
  // The long press on the bubble of a row: opens the copy/delete menu for it.
  void cellHandleLongPress(ui::IndexPath path);
  // The shared edit menu at the bubble: "复制" and "删除" for texts, "删除" alone otherwise.
  void showMenuViewController(ui::View& bubble, std::int64_t kind);
  void copyMenuAction();
  void deleteMenuAction();
  void dispatchCustomEventWithName(const std::string& name, const foundation::Value& userInfo) override;
  void dispatchCustomEventWithObjects(const std::string& name, const CustomEventObjects& objects) override;
  void toPersonDetails(const std::string& userId);
  // Plays a video sent from here or already downloaded; fetches a received one first.
  void videoCellPlayVideoTap(const std::shared_ptr<QVMessage>& message);
  // Presents the full-screen player for that file; it closes when the movie ends.
  void createMPPlayerController(const std::string& path);
  void voiceCellBubbleViewTap(const std::shared_ptr<QVMessage>& message);
  // The failure mark of a row was tapped: asks whether to send its message again.
  void askToResend(const std::shared_ptr<QVMessage>& message);
  void playVoiceMessage(const std::shared_ptr<QVMessage>& message);
  void imageCellBubbleViewTap(const std::shared_ptr<QVMessage>& message);
  std::vector<std::string> getImageMessageLocalPath();
  std::size_t getImageMessageIndex(const QVFileMessageBody& body);
  void showPhotoBrowser(const std::vector<std::string>& paths, std::size_t index);
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;
  void didDismiss(ui::AlertView& alert, int buttonIndex) override;

  // Sending.
  void sendTextMessage();
  void saveSensitiveWords(const std::string& text, const std::string& keyWords, std::int64_t kind);
  std::string getUserData() const;
  void sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body);
  // Sends the message of a gift given to the peer. Until the communication login that opening
  // this screen started has ended, it waits for it: sent before it, the message would fail.
  void sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count) override;
  bool getRightPhone() const;
  double valuePhone() const;
  void refreashWaterBtn();
  void buttonPhoneClicked();
  void callPerson();
  // The call operations no control of the screen invokes: close the input, then a voice call
  // (as callPerson) or a video call presented over the screen.
  void voiceCallBtnTap();
  void videoCallBtnTap();

  // Media preparation.
  void pictureBtnTap();
  void cameraBtnTap();
  // Closes the input and, for a VIP, opens the picker of that source for those media types.
  void popTypeOfImagePicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes = {ui::kMediaTypeImage});
  // The read-once source sheet ("拍照", "从相册中选取"); a choice sets read-once mode.
  void snapFireBtnTap();
  // The movie recording picker: the camera when there is one, movies only, 30 s at most.
  void videoBtnTap();
  // Puts the tab bar back at the bottom of the screen (after the picker).
  void settabarFrame();
  void didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) override;
  void didCancel(ui::ImagePickerController& picker) override;
  // The JPEG written for a picture (upright, 960 high, quality 0.5, with its 90-high
  // thumbnail beside it); "" when nothing could be written.
  std::string saveToDocument(const std::shared_ptr<ui::Image>& image);
  // The MP4 file of a picked movie, or nothing (the export failed or cannot run).
  std::optional<std::string> convertToMp4(const std::string& moviePath);

  // Input bar, bottom panel and voice recording.
  void createToolBarView();
  void setBottomView();
  void switchToolbarDisplay(ui::Button& sender);
  void toolbarDisplayChangedToFrameY(double y, double duration);
  void btnMessageClicked();
  bool isNeedAlert();
  std::vector<std::shared_ptr<QVMessage>> getFirstMessage(const std::vector<std::shared_ptr<QVMessage>>& list);
  void emojiBtnInput(int emojiId) override;
  void backspaceText() override;
  void emojiSendBtn(ui::Button& sendButton) override;
  // Editing begins: the edit menu empties, and a pending member mention goes in front.
  void didBeginEditing(ui::GrowingTextView& view) override;
  bool shouldChangeText(ui::GrowingTextView& view, foundation::text::Range range, const std::string& replacement) override;
  // The input grows or shrinks by a line: the container and the list make room.
  void willChangeHeight(ui::GrowingTextView& view, double height) override;
  void recordButtonTouchDown();
  void recordButtonTouchUpInside();
  void recordButtonTouchUpOutside();
  void recordDragOutside();
  void recordDragInside();
  void recordingAmplitude(double level);
  // "tmp" + local time "yyyyMMddHHmmss" + the process-wide clip counter (three digits at
  // least, 1 to 1000 and round again) + ".amr".
  static std::string nextVoiceClipName();

  // Chat menu.
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;
  void toFeedBack();
  void addBlack(const std::string& kind);

  // State, for the screen's neighbours and tests.
  const std::string& sessionId() const override { return sessionId_; }
  const std::string& userName() const { return userName_; }
  const std::string& userHeadPath() const { return userHeadPath_; }
  bool isGroup() const { return isGroup_; }
  bool isAssistant() const;
  // Entries oldest first; a null entry at index 0 stands for older stored messages.
  const std::vector<std::shared_ptr<QVMessage>>& messageArray() const { return messageArray_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ChatPowerMD>& chatPower() const { return chatPower_; }
  const std::shared_ptr<PersonInfoModel>& personModel() const { return personModel_; }
  const foundation::Value& dicSensitive() const { return dicSensitive_; }
  const std::shared_ptr<QVMessage>& playingVoiceMessage() const { return playVoiceMessage_; }
  const std::shared_ptr<ui::GrowingTextView>& inputTextView() const { return inputTextView_; }
  const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::Button>& recordBtn() const { return recordBtn_; }
  const std::shared_ptr<WalterLineBtn>& waterBtn() const { return waterBtn_; }
  const std::shared_ptr<ui::Button>& emojiBtn() const { return emojiBtn_; }
  const std::shared_ptr<ui::Button>& moreBtn() const { return moreBtn_; }
  const std::shared_ptr<CustomEmojiView>& emojiView() const { return emojiView_; }
  const std::shared_ptr<ui::Button>& giftBtn() const { return giftBtn_; }
  const std::shared_ptr<ui::Button>& moreNavBtn() const { return moreNavBtn_; }
  const std::shared_ptr<ui::ImageView>& amplitudeImageView() const { return amplitudeImageView_; }
  const std::shared_ptr<ui::Label>& recordInfoLabel() const { return recordInfoLabel_; }
  const std::shared_ptr<ui::ActionSheet>& menuSheet() const { return menuSheet_; }
  const std::shared_ptr<ui::ActionSheet>& readOnceSheet() const { return readOnceSheet_; }
  // The water level of the call button, in points (the fill shows how near calling is).
  double waterLevel() const { return waterLevel_; }
  int toolbarDisplay() const { return toolbarDisplay_; }
  bool isReadDeleteMessage() const { return isReadDeleteMessage_; }
  void setIsReadDeleteMessage(bool on) { isReadDeleteMessage_ = on; }
  std::int64_t sendCount() const { return sendCount_; }
  const std::optional<ui::IndexPath>& longPressIndexPath() const { return longPressIndexPath_; }
  bool isOpenSavePhoto() const { return isOpenSavePhoto_; }
  const std::vector<std::string>& photos() const { return photos_; }

 private:
  void registerObservers();
  void onMessageChanged(const std::shared_ptr<QVMessage>& message);
  void setRightButtons();
  void createRecordingViews();
  void sendFilteredText(const std::string& text, const foundation::Value& configuration);
  void sendVerdict(const std::string& text, const struct SensitiveVerdict& verdict);
  void updateListedMessage(const std::string& sessionId, const std::string& messageId,
                           std::function<void(std::shared_ptr<QVMessage>&)> change);
  std::int64_t receivedCount() const;
  void stopPlayingVoice(bool reloadRows);
  void reloadMessageRow(const std::shared_ptr<QVMessage>& message);
  void deleteListedMessage(std::size_t index);
  void openAssistantLinks(const std::shared_ptr<QVMessage>& message);
  void showGiftAlert();
  void clearHistory();
  void presentPicker(std::shared_ptr<ui::ImagePickerController> picker);
  void sendPickedImage(const std::shared_ptr<ui::Image>& image);
  void sendPickedMovie(const std::string& moviePath);
  bool chatGateStops(bool checkProfileBlack);
  void placeContainer(double y);
  void showBottomPanelForContainer();
  void keyboardWillShow(double height, double duration);
  void keyboardWillHide(double duration);
  void parkEmojiView();
  void raiseEmojiView();
  std::shared_ptr<ui::ProgressHud> showTextBanner(const std::string& text, double hideAfter);

  bool isGroup_ = false;
  bool emojiCreated_ = false;
  bool scrolledOnce_ = false;
  std::optional<ui::IndexPath> longPressIndexPath_;
  double viewHeight_ = 0;
  bool isScrollToButtom_ = false;
  bool isOpenMembersList_ = false;
  std::int64_t arrowLocation_ = 0;
  bool isOpenSavePhoto_ = false;
  std::shared_ptr<ui::View> viewBottom_;
  std::int64_t perSex_ = 0;
  std::int64_t sendCount_ = 0;
  std::shared_ptr<ui::AlertView> alettClear_;
  std::shared_ptr<ui::AlertView> alertGift_;
  std::shared_ptr<ui::AlertView> alertCoin_;
  std::shared_ptr<ChatPowerMD> chatPower_ = foundation::make<ChatPowerMD>();
  std::shared_ptr<PersonInfoModel> personModel_ = foundation::make<PersonInfoModel>();
  std::shared_ptr<WalterLineBtn> waterBtn_;
  double waterLevel_ = 0;
  foundation::Value dicSensitive_;
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::GrowingTextView> inputTextView_;
  int toolbarDisplay_ = 0;
  bool isDisplayKeyborad_ = false;
  std::shared_ptr<ui::View> inputView_;
  std::shared_ptr<ui::Button> recordBtn_;
  std::shared_ptr<ui::Button> emojiBtn_;
  std::shared_ptr<ui::Button> moreBtn_;
  std::shared_ptr<ui::Button> giftBtn_;
  std::shared_ptr<ui::Button> moreNavBtn_;
  std::shared_ptr<CustomEmojiView> emojiView_;
  std::string groupMemberNickName_;
  bool isReadDeleteMessage_ = false;
  std::string userHeadPath_;
  std::string userName_;
  std::string sessionId_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<QVMessage>> messageArray_;
  std::vector<std::string> photos_;
  std::shared_ptr<ui::ImageView> amplitudeImageView_;
  std::shared_ptr<ui::Label> recordInfoLabel_;
  std::shared_ptr<QVMessage> playVoiceMessage_;
  std::shared_ptr<QVVoiceMessageBody> recordingBody_;
  std::shared_ptr<ui::ActionSheet> menuSheet_;
  std::shared_ptr<ui::ActionSheet> readOnceSheet_;
  std::string isDiscussOrGroupName_;
};
