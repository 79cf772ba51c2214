/*
 * Ties the JSON keys of a bottle conversation to the members that hold them, so that ReplyModel
 * can work from one table instead of hand-written parsing.
 */
#include "app/discovery/bottles/DriftDetailsMD.h"

// The table is a function-local static: it is built on the first call, lives until the program
// ends and is handed out by reference. A key missing here has no link to a member, so a new field
// needs a line in this table as well as a member.
const reply::Fields<DriftDetailsMD>& DriftDetailsMD::replyFields() {
  using F = reply::Field<DriftDetailsMD>;
  // The three ids also name their getters, the ones that fall back to "(null)".
  static const reply::Fields<DriftDetailsMD> fields{
      F::text("id", &DriftDetailsMD::internalBaseClassIdentifier_, &DriftDetailsMD::internalBaseClassIdentifier),
      F::text("sender_id", &DriftDetailsMD::senderId_, &DriftDetailsMD::senderId),
      F::text("sender_nick_name", &DriftDetailsMD::senderNickName_),
      F::text("sender_head_image", &DriftDetailsMD::senderHeadImage_),
      F::number("sender_sex", &DriftDetailsMD::senderSex_),
      F::text("sender_birthday", &DriftDetailsMD::senderBirthday_),
      F::text("catcher_id", &DriftDetailsMD::catcherId_, &DriftDetailsMD::catcherId),
      F::text("catcher_nick_name", &DriftDetailsMD::catcherNickName_),
      F::text("catcher_head_image", &DriftDetailsMD::catcherHeadImage_),
      F::number("catcher_sex", &DriftDetailsMD::catcherSex_),
      F::text("catcher_birthday", &DriftDetailsMD::catcherBirthday_),
      F::text("bottle_text", &DriftDetailsMD::bottleText_),
      F::text("bottle_image", &DriftDetailsMD::bottleImage_),
      F::text("bottle_send_time", &DriftDetailsMD::bottleSendTime_),
      F::text("reply_content", &DriftDetailsMD::replyText_),
      F::number("result", &DriftDetailsMD::result_),
      F::text("msg", &DriftDetailsMD::msg_),
  };
  return fields;
}
