/*
 * Maps the keys of one bottle row to DriftItems members, through a table built once and shared by
 * all rows.
 */
#include "app/discovery/bottles/DriftItems.h"

const reply::Fields<DriftItems>& DriftItems::replyFields() {
  using F = reply::Field<DriftItems>;
  // The user's keys have no "sender_" prefix here, except "sender_id"; the conversation reply
  // spells them "sender_nick_name" and so on.
  static const reply::Fields<DriftItems> fields{
      F::text("id", &DriftItems::itemsIdentifier_, &DriftItems::itemsIdentifier),
      F::text("sender_id", &DriftItems::senderId_, &DriftItems::senderId),
      F::text("nick_name", &DriftItems::nickName_),
      F::text("head_image", &DriftItems::headImage_),
      F::number("sex", &DriftItems::sex_),
      F::text("birthday", &DriftItems::birthday_),
      F::text("bottle_text", &DriftItems::bottleText_),
      F::text("bottle_image", &DriftItems::bottleImage_),
      F::text("bottle_send_time", &DriftItems::bottleSendTime_),
      F::text("reply_content", &DriftItems::replyContent_),
      F::number("is_read", &DriftItems::isRead_),
  };
  return fields;
}
