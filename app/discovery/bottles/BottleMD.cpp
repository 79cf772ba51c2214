/*
 * Ties the keys of a catch reply to BottleMD's fields in a single table, which the ReplyModel base
 * reaches as a friend.
 */
#include "app/discovery/bottles/BottleMD.h"

const reply::Fields<BottleMD>& BottleMD::replyFields() {
  using F = reply::Field<BottleMD>;
  // Built on the first call and shared by all bottles afterwards. The two ids also carry their
  // getters, which supply the "(null)" text.
  static const reply::Fields<BottleMD> fields{
      F::text("id", &BottleMD::internalBaseClassIdentifier_, &BottleMD::internalBaseClassIdentifier),
      F::text("sender_id", &BottleMD::senderId_, &BottleMD::senderId),
      F::text("nick_name", &BottleMD::nickName_),
      F::text("head_image", &BottleMD::headImage_),
      F::number("sex", &BottleMD::sex_),
      F::text("birthday", &BottleMD::birthday_),
      F::text("bottle_text", &BottleMD::bottleText_),
      F::text("bottle_image", &BottleMD::bottleImage_),
      F::text("bottle_send_time", &BottleMD::bottleSendTime_),
      F::number("result", &BottleMD::result_),
      F::text("msg", &BottleMD::msg_),
  };
  return fields;
}
