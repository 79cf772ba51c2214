/*
 * Maps the three keys of a user list reply to HomeModel's members, through a table built once.
 */
#include "app/shell/models/HomeModel.h"

const reply::Fields<HomeModel>& HomeModel::replyFields() {
  using F = reply::Field<HomeModel>;
  static const reply::Fields<HomeModel> fields{
      F::list("users", &HomeModel::users_),
      F::number("result", &HomeModel::result_),
      F::text("msg", &HomeModel::msg_),
  };
  return fields;
}
