/*
 * Maps the keys of the sign-in info reply to the members of HouseSign, for ReplyModel to fill an
 * object from.
 */
#include "app/house/HouseSign.h"

const reply::Fields<HouseSign>& HouseSign::replyFields() {
  using F = reply::Field<HouseSign>;
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  // "max_level_exp" is the one entry that also names a getter, maxLevel, which gives 1 for a
  // stored value of 0 or less.
  static const reply::Fields<HouseSign> fields{
      F::number("creator_sign_count", &HouseSign::creatorSignCount_),
      F::text("partner_nick_name", &HouseSign::partnerNickName_),
      F::text("partner_head_image", &HouseSign::partnerHeadImage_),
      F::id("partner_id", &HouseSign::partnerId_),
      F::number("partner_sign_count", &HouseSign::partnerSignCount_),
      F::number("level_exp", &HouseSign::levelExp_),
      F::number("level", &HouseSign::level_),
      F::id("creator_id", &HouseSign::creatorId_),
      F::text("creator_nick_name", &HouseSign::creatorNickName_),
      F::text("creator_head_image", &HouseSign::creatorHeadImage_),
      F::number("level_up_coin_count", &HouseSign::levelUpCoinCount_),
      F::number("result", &HouseSign::result_),
      F::text("msg", &HouseSign::msg_),
      F::number("max_level_exp", &HouseSign::maxLevel_, &HouseSign::maxLevel),
  };
  return fields;
}
