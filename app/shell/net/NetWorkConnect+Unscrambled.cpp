// The requests that go out unscrambled: the outside login services' user information, and
// two plain forms of the application-server request that nothing in the app calls.
#include "app/shell/net/NetWorkConnect.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/AppSettings.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/QueryText.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/net/form_encoding.h"

namespace {

using foundation::Value;

// Left out of the request checksum: the profile texts, which the server takes as typed.
constexpr std::string_view kUnsignedKeys[] = {"page",       "nick_name",  "sex",  "signature",
                                              "head_image", "occupation", "tags", "birthday"};

std::string bundleVersion() { return foundation::Bundle::main().shortVersion(); }

Value withAppVersion(const Value& parameters) {
  Value all = parameters.is_object() ? parameters : Value::object();
  all["appid"] = kAppId;
  all["version"] = bundleVersion();
  return all;
}

}  // namespace

void NetWorkConnect::WXLoginaWith(const Value& parameters, const std::string& url, Result result) {
  getOutside(url + queryText(parameters), std::move(result));
}

void NetWorkConnect::getDataWith(const Value& parameters, const std::string& url, Result result) {
  getOutside(AppSettings::current()->appServer.hosts[0] + url + queryText(parameters) +
                 foundation::format("appid=%@&version=%@", kAppId, bundleVersion()),
             std::move(result));
}

void NetWorkConnect::getOutside(std::string address, Result result) {
  address = net::escapeURL(address);
  makeClient(net::ResponseReader::JsonTextPlain, address)
      .get(address, [result = std::move(result)](const net::Response& response) { onOutsideReply(response, result); });
}

// Neither spinner nor HUD belongs to these requests. A reply that is not JSON fails in the
// reader already.
void NetWorkConnect::onOutsideReply(const net::Response& response, const Result& result) {
  if (!response.ok()) {
    if (result) result(Value(), response.error);
    return;
  }
  if (result) result(response.json, std::nullopt);
  actOnResult(Operation::OutsideService, response.json, {});
}

void NetWorkConnect::postDatawithFinalParameter(const Value& parameters, const std::string& url, Result result) {
  const Value all = withAppVersion(parameters);
  net::FormFields fields;
  for (const auto& [key, value] : all.items()) fields.emplace_back(key, foundation::textOf(value));
  const std::string address = AppSettings::current()->appServer.hosts[0] + url;
  makeClient(net::ResponseReader::Raw, address)
      .postForm(address, std::move(fields), [url, result = std::move(result)](const net::Response& response) {
        onPlainFormReply(response, url, result);
      });
}

void NetWorkConnect::onPlainFormReply(const net::Response& response, const std::string& path, const Result& result) {
  // Both go before the callback, so that a toast the callback shows stays up. The spinner goes
  // also without a callback (it would keep its screen from every touch); the box stays then.
  HYActivityIndicator::stopActivityAnimation();
  if (!response.ok()) {
    if (!result) return;
    CyHudView::stopShareView();
    result(Value(), response.error);
    return;
  }
  CyHudView::stopShareView();
  const Value reply = replyObject(response.body, Scrambling::Plain);
  if (result) result(reply, std::nullopt);
  const std::int64_t code = replyResult(reply);
  if (code == kResultSuccess) return;
  if (!isDontMessageURL(path)) {
    CyHudView::showMessage(manager()->messageWithReturnCode(code, reply));
  } else if (code == 43) {
    isMyAdvistorList(reply);
  }
}

bool NetWorkConnect::isMyAdvistorList(const Value&) { return false; }

// "chk" is the MD5 of the salt, the remaining keys and values in ascending key order joined
// without separators, and the time, followed by the same time.
Value NetWorkConnect::getParameter(const Value& parameters) const {
  Value all = withAppVersion(parameters);
  std::vector<std::pair<std::string, std::string>> signedEntries;
  for (const auto& [key, value] : all.items()) {
    if (std::find(std::begin(kUnsignedKeys), std::end(kUnsignedKeys), key) != std::end(kUnsignedKeys)) continue;
    signedEntries.emplace_back(key, foundation::textOf(value));
  }
  std::sort(signedEntries.begin(), signedEntries.end());
  std::string digestInput = AppSettings::current()->appServer.checksumSalt;
  for (const auto& [key, value] : signedEntries) digestInput.append(key).append(value);
  const std::string time = getUnixStr();
  digestInput.append(time);
  all["chk"] = CMD5::md532BitLower(digestInput) + time;
  return all;
}
