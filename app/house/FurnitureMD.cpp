/*
 * Names the three reply keys of a furniture list answer and the members they fill.
 */
#include "app/house/FurnitureMD.h"

const reply::Fields<FurnitureMD>& FurnitureMD::replyFields() {
  using F = reply::Field<FurnitureMD>;
  static const reply::Fields<FurnitureMD> fields{
      F::list("items", &FurnitureMD::items_),
      F::number("result", &FurnitureMD::result_),
      F::text("msg", &FurnitureMD::msg_),
  };
  return fields;
}
