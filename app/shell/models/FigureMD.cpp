/*
 * Ties the keys of the type-list reply to two nested models: FigureMD lists FigureItems under
 * "items", and each of those lists its FigureTypes under "types".
 */
#include "app/shell/models/FigureMD.h"

const reply::Fields<FigureItems>& FigureItems::replyFields() {
  using F = reply::Field<FigureItems>;
  static const reply::Fields<FigureItems> fields{
      F::number("sex", &FigureItems::sex_),
      F::list("types", &FigureItems::types_),
  };
  return fields;
}

const reply::Fields<FigureMD>& FigureMD::replyFields() {
  using F = reply::Field<FigureMD>;
  static const reply::Fields<FigureMD> fields{
      F::list("items", &FigureMD::items_),
      F::number("result", &FigureMD::result_),
      F::text("msg", &FigureMD::msg_),
  };
  return fields;
}
