/*
 * Maps gift reply keys to members and builds the chat's gift message.
 */
#include "app/shell/models/GiftItems.h"

#include "platform/foundation/format.h"

const reply::Fields<GiftItems>& GiftItems::replyFields() {
  using F = reply::Field<GiftItems>;
  using M = GiftItems;
  static const reply::Fields<GiftItems> fields{
      F::text("gift_name", &M::giftName_),
      F::id("id", &M::itemsIdentifier_),
      F::id("sender_id", &M::senderID_),
      F::text("sender_head_image", &M::senderImg_),
      F::text("send_time", &M::sendTime_),
      F::text("sender_nick_name", &M::senderName_),
      F::text("gift_code", &M::giftCode_),
      F::number("price", &M::price_),
      F::number("sort", &M::sort_),
      F::number("gift_count", &M::giftCount_),
  };
  return fields;
}

// The count comes from the argument, not from giftCount_. Sender "17", name "Rose", code "g01" and
// count 3 give "17SPTKEYRoseSPTKEYg01SPTKEY3"; an unset name leaves its place empty but keeps the
// separators.
std::string GiftItems::giftMessageText(const std::string& senderId, std::int64_t count) const {
  return foundation::format("%@SPTKEY%@SPTKEY%@SPTKEY%@", senderId, giftName(), giftCode(), std::to_string(count));
}
