/*
 * Chooses the wording of a guard panel from the gift or angel data and the viewer's id, with no
 * state kept between calls. Both builders first work out the viewer's role, then fill in the pill,
 * the detail texts and the button titles. Cutting the panel down for its owner comes last, because
 * it overwrites titles set before it. An empty viewer id takes no role and gets the stranger's
 * wording.
 */
#include "app/shell/views/GuardPanelTexts.h"

#include <cmath>

#include "app/shell/models/GiftMD.h"
#include "app/shell/models/GuardMD.h"
#include "platform/foundation/format.h"

namespace {

constexpr const char* kKnownText = "知道了";

void keepOnlyTheLowerButton(GuardPanelTexts& texts) {
  texts.owner = true;
  texts.upper.clear();
  texts.middle.clear();
  texts.lower = kKnownText;
}

}  // namespace

GuardPanelTexts GuardPanelTexts::forGuard(const GiftMD& gifts, const std::string& viewerID) {
  GuardPanelTexts texts;
  const bool given = !gifts.items().empty();
  const bool owner = !viewerID.empty() && gifts.userID() == viewerID;
  const bool guard = !viewerID.empty() && gifts.guardID() == viewerID;
  // The total is cut, not rounded, to whole coins: 99.9 reads as 99.
  const std::string total = foundation::format("%ld", static_cast<long>(std::trunc(gifts.totalFee())));

  texts.pill = given ? "守护者:" + gifts.guardNickName() : "还没有守护者";
  // Being the guard wins over being the owner in the choice of detail text; the buttons are still
  // cut down for an owner at the end.
  if (guard) {
    texts.plainDetail = foundation::format("已赠送TA的礼物总值[%@金币]", total);
  } else if (owner) {
    texts.plainDetail = given ? foundation::format("已收到TA的礼物总值[%@金币]", total) : "尚未收到礼物，快去与帅哥美女聊天吧";
  } else {
    texts.plainDetail = given ? foundation::format("赠送[%@金币]以上的礼物就能把TA挤走", total) : "赠送礼物\n成为TA的守护";
  }
  // The marked text repeats the plain wording with tags around the amount. The plain one sizes the
  // label, so edit the two as a pair.
  if (given) {
    const char* marked = guard   ? "已赠送TA的礼物总值[<red>%@金币</red>]"
                         : owner ? "已收到TA的礼物总值[<red>%@金币</red>]"
                                 : "赠送[<red>%@金币</red>]以上的礼物就能把TA挤走";
    texts.shownDetail = foundation::format(marked, total);
  }
  // A guard also counts as a rival here once there are gifts, so both titles below test guard as
  // well.
  const bool rival = given && !owner;
  texts.upper = guard ? "继续守护" : rival ? "挤走TA，成为守护" : "守护TA";
  texts.lower = rival && !guard ? "比不过，默默离开" : "默默离开";
  if (owner) keepOnlyTheLowerButton(texts);
  return texts;
}

GuardPanelTexts GuardPanelTexts::forAngel(const GuardMD* angels, const GuardItems* shown, const std::string& viewerID) {
  GuardPanelTexts texts;
  // A null list counts as empty and rules out both roles, so it gives the stranger's plain text.
  const size_t count = angels ? angels->items().size() : 0;
  const bool owner = angels && !viewerID.empty() && angels->userID() == viewerID;
  const bool angel = angels && shown && !viewerID.empty() && shown->senderId() == viewerID;
  const std::string countText = foundation::format("%ld", static_cast<long>(count));

  texts.pill = count > 0 ? "守护天使:" + (shown ? shown->senderNickName() : std::string()) : "还没有守护天使";
  texts.plainDetail = "赠送终身守护或者月守护\n即可成为TA的守护";
  if (owner) {
    texts.plainDetail = count > 0 ? foundation::format("您真的太棒了，您有%@个守护哦", countText)
                                  : "暂无守护天使，快去与帅哥美女聊天吧";
  }
  if (count > 0) {
    // angel is true only when shown is set, which is what permits the dereference in this branch.
    if (angel) {
      texts.shownDetail = foundation::format("已赠送TA <red>%@</red> ", shown->guardKindText());
    } else if (owner) {
      texts.shownDetail = foundation::format("您真的太棒了，您有 <red>%@</red> 个守护哦", countText);
    } else {
      texts.shownDetail = "赠送 <red>终身守护</red> 或 <red>月守护</red>\n即可成为TA的守护";
    }
  }
  texts.upper = angel ? "继续守护" : "做TA的守护天使";
  texts.middle = "送礼物,哄TA开心";
  texts.lower = "默默离开";
  if (owner) keepOnlyTheLowerButton(texts);
  return texts;
}
