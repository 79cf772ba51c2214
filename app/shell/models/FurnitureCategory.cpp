/*
 * Maps a category's reply keys to its members. houseID_ has no entry, so whoever opens the
 * category must supply it through setHouseID.
 */
#include "app/shell/models/FurnitureCategory.h"

const reply::Fields<FurnitureCategory>& FurnitureCategory::replyFields() {
  using F = reply::Field<FurnitureCategory>;
  static const reply::Fields<FurnitureCategory> fields{
      F::text("category_name", &FurnitureCategory::categoryName_),
      F::id("category_id", &FurnitureCategory::categoryId_),
      F::number("sort", &FurnitureCategory::sort_),
      F::text("image_path", &FurnitureCategory::imagePath_),
  };
  return fields;
}
