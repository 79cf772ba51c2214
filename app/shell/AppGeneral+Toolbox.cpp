#include "app/shell/AppGeneral.h"

#include <algorithm>

#include "app/shell/AppSettings.h"
#include "app/shell/net/QueryText.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"

namespace {

using foundation::Value;

// The one line a title takes: unlimited width, a box as high as a title bar's labels.
constexpr double kOneLineBoxHeight = 30;
constexpr double kDesignWidth = 320;
constexpr std::int64_t kHighestHouseLevel = 11;

std::string peerKey(const std::string& sessionId) { return "SID" + sessionId; }

}  // namespace

// --- Text measuring ---

double AppGeneral::getTextWidth(std::string_view text, double fontSize) {
  return ui::TextMetrics::size(text, ui::Font::system(fontSize), {0, kOneLineBoxHeight}).width;
}

double AppGeneral::sizeAutoline(std::string_view text, double fontSize, double width) {
  return ui::TextMetrics::size(text, ui::Font::system(fontSize), {width, 0}).height;
}

double AppGeneral::sizeAutoline(std::string_view text, double fontSize, double width, double lineSpace) {
  const ui::AttributedString styled = attributeString(std::string(text), lineSpace);
  return ui::TextMetrics::layout(styled, ui::Font::system(fontSize), {width, 0}).size.height;
}

ui::AttributedString AppGeneral::attributeString(std::string text, double lineSpace) {
  const auto& style = sharedInstance()->paragraphStyle();
  style->lineSpacing = lineSpace;
  ui::TextAttributes attributes;
  attributes.paragraph = style;
  return ui::AttributedString(std::move(text), std::move(attributes));
}

const std::shared_ptr<ui::ParagraphStyle>& AppGeneral::paragraphStyle() {
  if (!paragraphStyle_) paragraphStyle_ = std::make_shared<ui::ParagraphStyle>();
  return paragraphStyle_;
}

// --- Numbers, texts and JSON ---

std::string AppGeneral::setStrValue(double value) {
  if (value == 0) return "0";
  std::string text = foundation::format("%.2f", value);
  if (text.ends_with(".00")) text.resize(text.size() - 3);
  return text;
}

std::string AppGeneral::getpercent(std::string_view text) {
  std::string percent(text);
  if (percent.find('%') == std::string::npos) percent += "%";
  if (percent.ends_with(".00%")) percent.replace(percent.size() - 4, 4, "%");
  return percent;
}

std::string AppGeneral::getDistance(double metres) {
  if (metres <= 0) return "未知";
  if (metres < 1000) return foundation::format("%.2f m", metres);
  return foundation::format("%.2f km", metres / 1000);
}

std::optional<std::vector<std::string>> AppGeneral::arrayTags(std::string_view tags) {
  if (tags.empty()) return std::nullopt;
  return foundation::text::split(tags, ",");
}

std::string AppGeneral::dictionaryToJson(const Value& dictionary) { return foundation::json::pretty(dictionary); }

std::optional<Value> AppGeneral::dictionaryWithJsonString(std::string_view json) {
  if (json.empty()) return std::nullopt;
  return foundation::json::parse(json);
}

// --- Display lookups ---

std::string AppGeneral::getHousePicWithKind(std::string_view kind, std::int64_t level) {
  Value style;  // an unknown kind names no picture: "(null)<level>"
  if (kind == "1") style = "modern_";
  if (kind == "2") style = "chiniese_";
  if (kind == "3") style = "european_";
  return foundation::format("%@%ld", style, static_cast<long>(std::clamp<std::int64_t>(level, 1, kHighestHouseLevel)));
}

Value AppGeneral::dicUserWithLevel(std::int64_t level, std::int64_t vipLevel) {
  return Value{{"KEY_IMG_LEVEL", foundation::format("lv%ld", static_cast<long>(std::max<std::int64_t>(level, 1)))},
               {"KEY_IMG_VIP", "vip_list"},
               {"KEY_NAMECOLOR_TYPE", vipLevel > 0 ? "ff0000" : "3c3f41"}};
}

std::optional<Value> AppGeneral::getStateWithAllNum(std::int64_t count, std::int64_t index) {
  const auto gaps = [](const char* start, const char* end) {
    return Value{{"KEY_START_FLOAT", start}, {"KEY_END_FLOAT", end}};
  };
  if (count == 1) return gaps("20", "20");
  if (index == 0) return gaps("20", "5");
  if (index > 0 && index < count - 1) return gaps("5", "5");
  if (index == count - 1) return gaps("5", "20");
  return std::nullopt;
}

double AppGeneral::ProportionDevice() { return ui::Screen::main().bounds().width() / kDesignWidth; }

// --- Remote configuration values ---

std::string AppGeneral::closeVersion() {
  std::string configured = services::RemoteConfig::shared().value("CloseVersion");
  return configured.empty() ? foundation::Bundle::main().shortVersion() : configured;
}

std::string AppGeneral::MarIMVoipNum() {
  const std::string details = services::RemoteConfig::shared().value("IMDetails");
  if (details.empty()) return AppSettings::current()->services.assistantAccount;
  const auto parsed = foundation::json::parse(details);
  return parsed ? foundation::textOf(foundation::get(*parsed, "voipID")) : "";
}

// --- Chat peers and shared links ---

void AppGeneral::storePersonHeadUrl(const std::string& headUrl, const std::string& nickName, const std::string& sex,
                                    const std::string& sessionId) {
  Value peer = Value::object();
  const auto keep = [&](const char* key, const std::string& text) {
    if (!text.empty()) peer[key] = text;
  };
  keep("sid", sessionId);
  keep("url", headUrl);
  keep("name", nickName);
  keep("sex", sex);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(peerKey(sessionId), std::move(peer));
  defaults.synchronize();
}

std::optional<Value> AppGeneral::dicWithSessionID(const std::string& sessionId) {
  Value peer = foundation::UserDefaults::standard().object(peerKey(sessionId));
  if (!peer.is_object()) return std::nullopt;
  return peer;
}

std::string AppGeneral::getBase64ShareType(const std::string& shareType) {
  const Value fields{{"appid", kAppId},
                     {"version", foundation::Bundle::main().shortVersion()},
                     {"userid", UserModel::sharedInstance()->userID()},
                     {"sharetype", shareType},
                     {"time", getUnixStr()}};
  std::string text = queryText(fields);
  if (text.ends_with('&')) text.pop_back();
  return encodingGTM(text);
}
