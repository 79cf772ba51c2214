/*
 * Maps the launch popup's configuration keys to members, through a table built on the first call.
 */
#include "app/shell/models/OnLineMD.h"

const reply::Fields<OnLineMD>& OnLineMD::replyFields() {
  using F = reply::Field<OnLineMD>;
  using reply::Kept;
  // Kept::Neither leaves an entry out of archives and copies, so a copied popup has its login,
  // version, day and type settings at their defaults.
  static const reply::Fields<OnLineMD> fields{
      F::text("tourl", &OnLineMD::tourl_, &OnLineMD::tourl),
      F::number("isopen", &OnLineMD::isopen_),
      F::text("imgUrl", &OnLineMD::imgUrl_, &OnLineMD::imgUrl),
      F::number("isNeedLogin", &OnLineMD::isNeedLogin_, Kept::Neither),
      F::text("closeversion", &OnLineMD::closeVersion_, &OnLineMD::closeVersion, Kept::Neither),
      F::integer("day", &OnLineMD::day_, Kept::Neither),
      F::integer("vctype", &OnLineMD::vcType_, Kept::Neither),
  };
  return fields;
}
