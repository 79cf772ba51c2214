/*
 * Handles the records around a call: it posts a status, reads the record id out of the answer and
 * prepares the evaluation screen with that id. Separately, it advances and prints the talk time,
 * one second per call, on plain values without any shared state.
 */
#include "app/calls/CallReports.h"

#include "app/calls/EvaluationScreen.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"

namespace call_reports {

// `answered` must not be empty: it runs for every outcome, and the caller judges the reply, for
// instance with acceptedChatId.
void postStatusReport(const std::string& caller, const std::string& callee, int status, foundation::Value kind,
                      std::function<void(const foundation::Value& reply)> answered) {
  const foundation::Value parameters{
      {"from_user_id", caller}, {"to_user_id", callee}, {"status", status}, {"kind", std::move(kind)}};
  NetWorkConnect::manager()->postDataWith(parameters, kCallReportPath,
                                          [answered = std::move(answered)](const foundation::Value& reply,
                                                                           const auto&) { answered(reply); });
}

std::optional<std::string> acceptedChatId(const foundation::Value& reply) {
  const foundation::Value& chatId = foundation::get(reply, "chat_id");
  if (replyResult(reply) != kResultSuccess || chatId.is_null()) return std::nullopt;
  return foundation::textOf(chatId);
}

std::shared_ptr<ui::ViewController> evaluationScreen(std::shared_ptr<PersonInfoModel> partner,
                                                     const std::string& chatId) {
  return shell::makeScreenAs<EvaluationScreen>("EvaluationVC", [&](EvaluationScreen& rating) {
    // The partner is moved out here, so this setup can run only once.
    rating.setPersonMD(std::move(partner));
    rating.setChatID(chatId);
  });
}

}  // namespace call_reports

// The comparison sees the seconds before the increment: 00:00:59 becomes 60, carries, and ends as
// 00:01:00. The carries are nested, so 23:59:59 runs through all of them to 00:00:00.
TalkTime nextTalkTime(TalkTime time) {
  if (time.ss++ >= 59) {
    ++time.mm;
    time.ss -= 60;
    if (time.mm >= 60) {
      ++time.hh;
      time.mm -= 60;
      if (time.hh > 23) time.hh = 0;
    }
  }
  return time;
}

// 59:59 is followed by "01:00:00"; after the wrap at a day the short form returns.
std::string talkTimeText(TalkTime time) {
  return time.hh < 1 ? foundation::format("%02d:%02d", time.mm, time.ss)
                     : foundation::format("%02d:%02d:%02d", time.hh, time.mm, time.ss);
}
