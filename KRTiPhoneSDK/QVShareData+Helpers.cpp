// The registry's class-level helpers: the meeting password's cipher text, Base64 both ways, the
// call flow's screen settings and the app's display name.

#include <array>
#include <cstdint>

#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "servicecore/source/KRTClient.h"

namespace {

// The core's cipher works in blocks of 8 and needs this much room past the text.
constexpr std::size_t kCipherBlock = 8;
constexpr std::size_t kCipherSlack = 9;

constexpr int8_t kNotBase64 = -1;
constexpr int8_t kBase64Fill = -2;

constexpr std::array<int8_t, 256> makeBase64Table() {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kNotBase64;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  table['='] = kBase64Fill;
  return table;
}
constexpr auto kBase64Table = makeBase64Table();

// The bytes of the sextets of one group (two give one byte, three give two, four give three).
void appendGroup(std::string& bytes, uint32_t group, int sextets) {
  group <<= 6 * (4 - sextets);
  if (sextets >= 2) bytes += static_cast<char>(group >> 16 & 0xff);
  if (sextets >= 3) bytes += static_cast<char>(group >> 8 & 0xff);
  if (sextets == 4) bytes += static_cast<char>(group & 0xff);
}

}  // namespace

std::string QVShareData::tolv_encodedData(std::string_view text, std::string_view key) {
  if (text.empty()) return {};
  std::string out(text.size() + kCipherSlack, '\0');
  const std::string plain(text);
  const std::string keyText(key);
  const int written = KRTClient::encryptData(out.data(), static_cast<int32_t>(out.size()),
                                             plain.c_str(), keyText.c_str());
  // The core answers a refusal with an error code where the length would be: a real length
  // is a multiple of the block that covers the text.
  const auto length = static_cast<std::size_t>(written);
  if (written <= 0 || length % kCipherBlock != 0 || length < text.size() ||
      length > text.size() + kCipherBlock) {
    return {};
  }
  out.resize(length);
  return foundation::base64::encode(out);
}

std::string QVShareData::tolvaneBase64(std::string_view bytes) { return foundation::base64::encode(bytes); }

std::string QVShareData::tolv_Base64EncodedString(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  uint32_t group = 0;
  int sextets = 0;
  for (const char c : text) {
    const int8_t code = kBase64Table[static_cast<unsigned char>(c)];
    if (code == kNotBase64) continue;
    if (code == kBase64Fill) break;  // the group it ends is the last one
    group = group << 6 | static_cast<uint32_t>(code);
    if (++sextets == 4) {
      appendGroup(bytes, group, sextets);
      group = 0;
      sextets = 0;
    }
  }
  appendGroup(bytes, group, sextets);
  return bytes;
}

void QVShareData::enterVoipCallFlow(bool inCall) {
  ui::Device::current().setProximityMonitoringEnabled(inCall);
  ui::Application::shared().setIdleTimerDisabled(inCall);
}

std::string QVShareData::getBundleDisplayName() {
  const auto& bundle = foundation::Bundle::main();
  const foundation::Value& displayName = foundation::get(bundle.info(), "CFBundleDisplayName");
  if (displayName.is_string() && !displayName.get<std::string>().empty()) return displayName.get<std::string>();
  return bundle.name();
}
