#include "app/shell/AppGeneral.h"

#include "app/shell/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/services/remote_config.h"
#include "platform/ui/font.h"
#include "platform/ui/text_metrics.h"

namespace {

// The one line a title takes: unlimited width, a box as high as a title bar's labels.
constexpr double kOneLineBoxHeight = 30;

std::string today() { return foundation::DateFormatter("yyyy-MM-dd", "en_US").string(foundation::Date::now()); }

}  // namespace

double AppGeneral::getTextWidth(std::string_view text, double fontSize) {
  return ui::TextMetrics::size(text, ui::Font::system(fontSize), {0, kOneLineBoxHeight}).width;
}

double AppGeneral::sizeAutoline(std::string_view text, double fontSize, double width) {
  return ui::TextMetrics::size(text, ui::Font::system(fontSize), {width, 0}).height;
}

std::string AppGeneral::closeVersion() {
  std::string configured = services::RemoteConfig::shared().value("CloseVersion");
  return configured.empty() ? foundation::Bundle::main().shortVersion() : configured;
}

std::optional<foundation::Value> AppGeneral::dictionaryWithJsonString(std::string_view json) {
  if (json.empty()) return std::nullopt;
  return foundation::json::parse(json);
}

std::string AppGeneral::getCurrentDate() {
  return foundation::format("%@_%@", UserModel::sharedInstance()->userID(), today());
}

std::string AppGeneral::getShakeTag() {
  return foundation::format("%@_SHAKECOUNT_%@", UserModel::sharedInstance()->userID(), today());
}

std::string AppGeneral::getHouseTag() { return foundation::format("%@_HOUSE_COUNT", getCurrentDate()); }
