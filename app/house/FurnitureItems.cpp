/*
 * Ties the reply keys of a furniture piece to the members they fill, in one table handed to
 * ReplyModel.
 */
#include "app/house/FurnitureItems.h"

const reply::Fields<FurnitureItems>& FurnitureItems::replyFields() {
  using F = reply::Field<FurnitureItems>;
  // Built on the first call and kept, so the returned reference stays valid.
  static const reply::Fields<FurnitureItems> fields{
      F::number("coin_price", &FurnitureItems::coinPrice_),
      F::number("sort", &FurnitureItems::sort_),
      F::number("is_temp_free", &FurnitureItems::isTempFree_),
      F::text("image_path", &FurnitureItems::imagePath_),
      F::id("furniture_id", &FurnitureItems::furnitureId_),
      F::number("heart_price", &FurnitureItems::heartPrice_),
      F::text("name", &FurnitureItems::name_),
  };
  return fields;
}
