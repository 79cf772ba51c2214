/*
 * Maps the keys of server replies to the members of the record classes. Each class hands its table
 * to the ReplyModel base, which is a friend and so can reach the private function. The list
 * answers hold their records under "items" next to a result number and a message, and those
 * records are described by tables of their own. A key here must match the server's spelling
 * exactly, "experie_value" included.
 */
#include "app/economy/RecordItems.h"

const reply::Fields<IntergalItems>& IntergalItems::replyFields() {
  using F = reply::Field<IntergalItems>;
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const reply::Fields<IntergalItems> fields{
      F::text("title", &IntergalItems::title_),
      F::text("time", &IntergalItems::time_),
      F::number("coin_count", &IntergalItems::coinCount_),
  };
  return fields;
}

const reply::Fields<ExperienceItems>& ExperienceItems::replyFields() {
  using F = reply::Field<ExperienceItems>;
  static const reply::Fields<ExperienceItems> fields{
      F::text("title", &ExperienceItems::title_, &ExperienceItems::title),
      F::text("time", &ExperienceItems::time_),
      F::number("experie_value", &ExperienceItems::experieValue_),
  };
  return fields;
}

const reply::Fields<PurchaseRecordItems>& PurchaseRecordItems::replyFields() {
  using F = reply::Field<PurchaseRecordItems>;
  using M = PurchaseRecordItems;
  static const reply::Fields<PurchaseRecordItems> fields{
      F::text("purchase_time", &M::purchaseTime_),
      F::text("title", &M::title_),
      F::number("state", &M::state_),
      F::text("start_time", &M::startTime_),
      F::text("end_time", &M::endTime_),
  };
  return fields;
}

const reply::Fields<PurchaseRecordMD>& PurchaseRecordMD::replyFields() {
  using F = reply::Field<PurchaseRecordMD>;
  static const reply::Fields<PurchaseRecordMD> fields{
      F::list("items", &PurchaseRecordMD::items_),
      F::number("result", &PurchaseRecordMD::result_),
      F::text("msg", &PurchaseRecordMD::msg_),
  };
  return fields;
}

const reply::Fields<IntergalMD>& IntergalMD::replyFields() {
  using F = reply::Field<IntergalMD>;
  static const reply::Fields<IntergalMD> fields{
      F::list("items", &IntergalMD::items_),
      F::number("result", &IntergalMD::result_),
      F::text("msg", &IntergalMD::msg_),
  };
  return fields;
}

// A missing text and the literal word "null" both become "", so a caller needs one test for "no
// hint". Other texts pass unchanged.
std::string ExperienceMD::accelerate() const {
  const std::string text = accelerate_.value_or("");
  return text == "null" ? "" : text;
}

const reply::Fields<ExperienceMD>& ExperienceMD::replyFields() {
  using F = reply::Field<ExperienceMD>;
  // Two entries name a getter besides the member, because the getter's value can differ from the
  // stored one: a stored experience of 0 reads as 1, and a stored hint of "null" reads as "".
  static const reply::Fields<ExperienceMD> fields{
      F::number("result", &ExperienceMD::result_),
      F::number("experie_value", &ExperienceMD::experieValue_, &ExperienceMD::experieValue),
      F::list("items", &ExperienceMD::items_),
      F::text("msg", &ExperienceMD::msg_),
      F::text("accelerate", &ExperienceMD::accelerate_, &ExperienceMD::accelerate),
  };
  return fields;
}
