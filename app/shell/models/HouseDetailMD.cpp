/*
 * Maps a house detail reply to HouseDetailMD's members through a table that is built on the first
 * call and shared by later ones. Most numbers and texts go straight to their member, while the
 * house name also hands over its getter.
 */
#include "app/shell/models/HouseDetailMD.h"

const reply::Fields<HouseDetailMD>& HouseDetailMD::replyFields() {
  using F = reply::Field<HouseDetailMD>;
  // The nickname keys fill creatorName_ and partnerName_, and "is_agree_invite" fills isAgree_. A
  // new reply member needs an entry here, or its key is not read.
  static const reply::Fields<HouseDetailMD> fields{
      F::list("category_list", &HouseDetailMD::categoryList_),
      F::text("partner_head_image", &HouseDetailMD::partnerHeadImage_),
      F::id("partner_id", &HouseDetailMD::partnerId_),
      F::number("partner_contribute_value", &HouseDetailMD::partnerContributeValue_),
      F::number("house_kind", &HouseDetailMD::houseKind_),
      F::number("house_level", &HouseDetailMD::houseLevel_),
      F::id("creator_id", &HouseDetailMD::creatorId_),
      F::text("house_name", &HouseDetailMD::houseName_, &HouseDetailMD::houseName),
      F::text("creator_head_image", &HouseDetailMD::creatorHeadImage_),
      F::number("result", &HouseDetailMD::result_),
      F::text("msg", &HouseDetailMD::msg_),
      F::number("creator_contribute_value", &HouseDetailMD::creatorContributeValue_),
      F::text("creator_nick_name", &HouseDetailMD::creatorName_),
      F::text("partner_nick_name", &HouseDetailMD::partnerName_),
      F::number("is_agree_invite", &HouseDetailMD::isAgree_),
  };
  return fields;
}
