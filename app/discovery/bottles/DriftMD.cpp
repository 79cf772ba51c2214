/*
 * Ties the three keys of a bottle page to DriftMD's members through one shared table.
 */
#include "app/discovery/bottles/DriftMD.h"

const reply::Fields<DriftMD>& DriftMD::replyFields() {
  using F = reply::Field<DriftMD>;
  static const reply::Fields<DriftMD> fields{
      F::list("items", &DriftMD::items_),
      F::number("result", &DriftMD::result_),
      F::text("msg", &DriftMD::msg_),
  };
  return fields;
}
