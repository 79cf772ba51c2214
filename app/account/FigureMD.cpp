#include "app/account/FigureMD.h"

const reply::Fields<FigureMD>& FigureMD::replyFields() {
  using F = reply::Field<FigureMD>;
  static const reply::Fields<FigureMD> fields{
      F::list("items", &FigureMD::items_),
      F::number("result", &FigureMD::result_),
      F::text("msg", &FigureMD::msg_),
  };
  return fields;
}
