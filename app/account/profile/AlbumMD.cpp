/*
 * Ties the reply's keys to the model's members in a table built once, on first use.
 */
#include "app/account/profile/AlbumMD.h"

const reply::Fields<AlbumMD>& AlbumMD::replyFields() {
  using F = reply::Field<AlbumMD>;
  static const reply::Fields<AlbumMD> fields{
      F::list("images", &AlbumMD::images_),
      F::number("result", &AlbumMD::result_),
      F::text("msg", &AlbumMD::msg_),
  };
  return fields;
}
