/*
 * Ties the invitation list, the result code and the message of the reply to the model's fields.
 */
#include "app/house/HouseInviteMD.h"

const reply::Fields<HouseInviteMD>& HouseInviteMD::replyFields() {
  using F = reply::Field<HouseInviteMD>;
  static const reply::Fields<HouseInviteMD> fields{
      F::list("items", &HouseInviteMD::items_),
      F::number("result", &HouseInviteMD::result_),
      F::text("msg", &HouseInviteMD::msg_),
  };
  return fields;
}
