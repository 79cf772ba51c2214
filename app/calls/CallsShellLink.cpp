/*
 * Decides where a new call appears and opens it there. A video call gets its own modal screen,
 * while a voice call goes either to a random-call screen already matched with the caller or to a
 * freshly made incoming screen. The routes that open a screen need a navigation stack on the
 * selected tab and open nothing without one. The shared busy flag is set once a call has been
 * placed, so an attempt that gives up early leaves it unchanged.
 */
#include "app/calls/CallsShellLink.h"

#include <memory>

#include "app/calls/IncomingCallScreen.h"
#include "app/calls/MediaSwitchPrompt.h"
#include "app/calls/VideoViewController.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/links/NamedScreens.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"

namespace {

// The navigation stack of the main tab bar's selected tab.
std::shared_ptr<ui::NavigationController> currentCallStack() {
  // Null without a tab bar, and also when the selected tab holds something other than a navigation
  // controller.
  auto tabs = AppGeneral::rootTabBar();
  return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
}

// The first call screen on the messages tab's stack, when it runs random calls.
std::shared_ptr<VoipCallController> randomScreenOfMessagesTab() {
  auto tabs = AppGeneral::rootTabBar();
  if (!tabs || tabs->viewControllers().size() <= CusTabBarController::kMessagesTab) return nullptr;
  auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[CusTabBarController::kMessagesTab]);
  if (!stack) return nullptr;
  for (const auto& screen : stack->viewControllers()) {
    // The search ends at the first call screen found: if that one is not random, the result is
    // null even when a random one lies above it.
    if (auto call = std::dynamic_pointer_cast<VoipCallController>(screen)) return call->isRandom() ? call : nullptr;
  }
  return nullptr;
}

// A random screen answers on its own only the partner it was matched with; anyone else rings
// on the incoming screen like any call.
bool callsFromMatchedPartner(const VoipCallController& screen, const std::string& caller) {
  const auto& match = screen.randomPerson();
  const auto partner = match ? match->otherPeople() : nullptr;
  // The empty check keeps a call without an account from matching a partner whose user id is empty
  // too.
  return partner && !caller.empty() && partner->userId() == caller;
}

// The screen is not called directly: the call travels as a notification, with the caller's
// account, not the phone number, under "CALLNO".
void handOverToRandomScreen(const std::string& callId, const std::string& caller) {
  foundation::Value call = foundation::Value::object();
  call["CALLID"] = callId;
  call["CALLNO"] = caller;
  foundation::NotificationCenter::defaultCenter().post(kNotificationAcceptPhone, call);
  CallsVoIP::setCallBusy(true);
}

}  // namespace

void CallsShellLink::presentVideoCall(const std::string& callerName, const std::string& callerAccount,
                                      const std::string& callId) {
  auto stack = currentCallStack();
  if (!stack) return;
  auto video = foundation::make<VideoViewController>();
  video->initWithCallerName(callerName, callerAccount, VideoViewController::kIncomingCall);
  video->setCallID(callId);
  stack->presentViewController(foundation::make<ui::NavigationController>(video), true);
  CallsVoIP::setCallBusy(true);
}

void CallsShellLink::routeVoiceCall(const std::string& callId, const std::string& callerAccount,
                                    const std::string& callerPhone, const std::string& callerName) {
  auto stack = currentCallStack();
  auto top = stack ? std::dynamic_pointer_cast<VoipCallController>(stack->topViewController()) : nullptr;
  // A random screen on top with another partner stays where it is and the incoming screen is
  // pushed over it; the messages tab is not searched in that case.
  if (top && top->isRandom()) {
    if (callsFromMatchedPartner(*top, callerAccount)) return handOverToRandomScreen(callId, callerAccount);
  } else if (top) {
    // An ordinary call gives way to the new one: it is hung up and its screen popped before the
    // incoming screen is pushed.
    top->hangupCall();
    stack->popViewController(true);
  } else if (auto random = randomScreenOfMessagesTab(); random && callsFromMatchedPartner(*random, callerAccount)) {
    AppGeneral::sharedInstance()->setCusTabbarSelectIndex(CusTabBarController::kMessagesTab);
    return handOverToRandomScreen(callId, callerAccount);
  }
  pushIncomingCall(callerName, callerPhone, callId, callerAccount);
}

// Made by name: without an incoming screen in the build nothing opens and the call keeps ringing.
void CallsShellLink::pushIncomingCall(const std::string& callerName, const std::string& callerPhone,
                                      const std::string& callId, const std::string& account) {
  auto stack = currentCallStack();
  if (!stack) return;
  // The callback fills in the caller, account and ringing status before the screen is pushed.
  auto screen = shell::makeScreenAs<IncomingCallScreen>(kIncomingCallScreenClass, [&](IncomingCallScreen& incoming) {
    incoming.initWithName(callerName, callerPhone, callId);
    incoming.setContactVoip(account);
    incoming.setStatus(kIncomingCallRinging);
  });
  if (!screen) return;
  shell::pushHidingTabBar(*stack, screen);
  CallsVoIP::setCallBusy(true);
}

void CallsShellLink::askMediaSwitch(const std::string& callId, int64_t mediaType) {
  MediaSwitchPrompt::ask(callId, mediaType);
}
