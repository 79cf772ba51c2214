/*
 * Binds the reply's keys to the model's members, through a table built on the first call and
 * returned by reference afterwards.
 */
#include "app/chat/screen/ChatPowerMD.h"

const reply::Fields<ChatPowerMD>& ChatPowerMD::replyFields() {
  using F = reply::Field<ChatPowerMD>;
  static const reply::Fields<ChatPowerMD> fields{
      F::number("result", &ChatPowerMD::result_),
      F::number("is_in_black", &ChatPowerMD::isInBlack_),
      F::number("is_send_gift", &ChatPowerMD::isSendGift_),
      F::number("is_refuse_harass", &ChatPowerMD::isRefuseHarass_),
      F::number("is_friend", &ChatPowerMD::isFriend_),
      F::text("msg", &ChatPowerMD::msg_, &ChatPowerMD::msg),
  };
  return fields;
}
