#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

class PersonInfoModel;

// What both voice call screens share of a call's bookkeeping: the status report to the
// application server, the talk-time clock and the hand-over to the call evaluation. Main thread.
namespace call_reports {

// Sends one "velqo/chatstatusreport" naming the caller as "from_user_id" and the callee as
// "to_user_id" whichever side reports; `answered` gets the answer (an empty value without one).
void postStatusReport(const std::string& caller, const std::string& callee, int status, foundation::Value kind,
                      std::function<void(const foundation::Value& reply)> answered);

// The server's call record id of an accepted answer ("result" 1 with a "chat_id").
std::optional<std::string> acceptedChatId(const foundation::Value& reply);

// The evaluation screen ("EvaluationVC") given the partner and the call record, or null while
// the app has none.
std::shared_ptr<ui::ViewController> evaluationScreen(std::shared_ptr<PersonInfoModel> partner,
                                                     const std::string& chatId);

}  // namespace call_reports

// Elapsed talk time; the hours start again after a day.
struct TalkTime {
  int32_t hh = 0;
  int32_t mm = 0;
  int32_t ss = 0;
};
// The talk time one second later.
TalkTime nextTalkTime(TalkTime time);
// "mm:ss" within the first hour, else "hh:mm:ss".
std::string talkTimeText(TalkTime time);
