#include "app/economy/RecordItems.h"

const reply::Fields<IntergalItems>& IntergalItems::replyFields() {
  using F = reply::Field<IntergalItems>;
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
