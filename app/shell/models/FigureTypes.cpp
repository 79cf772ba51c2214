/*
 * Maps the type's title and id; CopyOnly on the id keeps it out of archives.
 */
#include "app/shell/models/FigureTypes.h"

const reply::Fields<FigureTypes>& FigureTypes::replyFields() {
  using F = reply::Field<FigureTypes>;
  static const reply::Fields<FigureTypes> fields{
      F::text("title", &FigureTypes::title_),
      F::id("id", &FigureTypes::typesIdentifier_, reply::Kept::CopyOnly),
  };
  return fields;
}
