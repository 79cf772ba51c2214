#include "app/account/FigureItems.h"

const reply::Fields<FigureItems>& FigureItems::replyFields() {
  using F = reply::Field<FigureItems>;
  static const reply::Fields<FigureItems> fields{
      F::number("sex", &FigureItems::sex_),
      F::list("types", &FigureItems::types_),
  };
  return fields;
}
