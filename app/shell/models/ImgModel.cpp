/*
 * Maps an image upload reply's result, message and two paths to ImgModel's members, through a
 * table built once.
 */
#include "app/shell/models/ImgModel.h"

const reply::Fields<ImgModel>& ImgModel::replyFields() {
  using F = reply::Field<ImgModel>;
  static const reply::Fields<ImgModel> fields{
      F::number("result", &ImgModel::result_),
      F::text("msg", &ImgModel::msg_),
      F::text("img_path", &ImgModel::imgPath_),
      F::text("img_visit_path", &ImgModel::imgVisitPath_),
  };
  return fields;
}
