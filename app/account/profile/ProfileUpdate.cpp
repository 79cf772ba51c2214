/*
 * Builds and sends the profile update: paramsWith lays changes over the stored profile, and post
 * sends a parameter set and passes the reply on.
 */
#include "app/account/profile/ProfileUpdate.h"

#include <optional>
#include <utility>

#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"

namespace profile_update {

// Works on its own parameter set; a changed key replaces the stored value. Changes that are not an
// object add nothing.
foundation::Value paramsWith(const foundation::Value& changes) {
  foundation::Value parameters = UserModel::sharedInstance()->dicParams();
  if (changes.is_object()) {
    for (const auto& [key, value] : changes.items()) parameters[key] = value;
  }
  return parameters;
}

void post(ui::View& host, const foundation::Value& parameters, std::function<void(const foundation::Value&)> saved) {
  HYActivityIndicator::startActivityAnimation(host);
  NetWorkConnect::manager()->postDataWith(
      parameters, kUpdateInfoPath,
      [saved = std::move(saved)](const foundation::Value& reply, const std::optional<net::Error>& error) {
        // A reply can still carry a failing result, so the callback has to check it.
        if (!error && saved) saved(reply);
      });
}

}  // namespace profile_update
