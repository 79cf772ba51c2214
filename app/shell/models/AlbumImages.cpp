/*
 * Maps the reply's keys to the photo's members in one table, built on the first call and shared by
 * all instances.
 */
#include "app/shell/models/AlbumImages.h"

const reply::Fields<AlbumImages>& AlbumImages::replyFields() {
  using F = reply::Field<AlbumImages>;
  static const reply::Fields<AlbumImages> fields{
      F::text("image_detail_path", &AlbumImages::imageDetailPath_),
      F::text("image_value", &AlbumImages::imageValue_),
      F::text("image_list_path", &AlbumImages::imageListPath_),
      F::number("sort", &AlbumImages::sort_),
  };
  return fields;
}
