/*
 * Maps the keys "headurl" and "username" to TempModel's two members, through a table built once.
 */
#include "app/shell/models/TempModel.h"

const reply::Fields<TempModel>& TempModel::replyFields() {
  using F = reply::Field<TempModel>;
  static const reply::Fields<TempModel> fields{
      F::text("headurl", &TempModel::headurl_),
      F::text("username", &TempModel::username_),
  };
  return fields;
}
