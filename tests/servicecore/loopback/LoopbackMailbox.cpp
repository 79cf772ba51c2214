#include "tests/servicecore/loopback/LoopbackMailbox.h"

#include <algorithm>
#include <charconv>

namespace loopback {
namespace {

// The account's messages from `version` on: the box is in version order.
std::vector<StoredMessage>::const_iterator fromVersion(const std::vector<StoredMessage>& box, uint64_t version) {
  return std::lower_bound(box.begin(), box.end(), version,
                          [](const StoredMessage& message, uint64_t wanted) { return message.version < wanted; });
}

}  // namespace

const StoredMessage& LoopbackMailbox::keep(StoredMessage message) {
  std::vector<StoredMessage>& box = byAccount_[message.receiver];
  message.version = std::max(box.empty() ? 1 : box.back().version + 1, nextVersion_[message.receiver]);
  message.msgId = "msg-" + std::to_string(nextId_++);
  box.push_back(std::move(message));
  return box.back();
}

void LoopbackMailbox::numberNextFrom(const std::string& account, uint64_t version) {
  nextVersion_[account] = version;
}

void LoopbackMailbox::restartCount(const std::string& account, uint64_t version) {
  byAccount_.erase(account);
  nextVersion_[account] = version;
}

uint64_t LoopbackMailbox::newestVersion(const std::string& account) const {
  const auto found = byAccount_.find(account);
  return found == byAccount_.end() || found->second.empty() ? 0 : found->second.back().version;
}

std::vector<uint64_t> versionsOf(const std::string& versionList) {
  std::vector<uint64_t> versions;
  std::size_t at = 0;
  while (at <= versionList.size()) {
    std::size_t end = versionList.find(',', at);
    if (end == std::string::npos) end = versionList.size();
    uint64_t version = 0;
    const char* first = versionList.data() + at;
    const char* last = versionList.data() + end;
    const auto parsed = std::from_chars(first, last, version);
    if (parsed.ec == std::errc() && parsed.ptr == last) versions.push_back(version);
    at = end + 1;
  }
  return versions;
}

std::vector<StoredMessage> LoopbackMailbox::select(const std::string& account,
                                                   const std::string& versionList) const {
  std::vector<StoredMessage> selected;
  for (const uint64_t version : versionsOf(versionList)) {
    if (const StoredMessage* message = find(account, version)) selected.push_back(*message);
  }
  return selected;
}

std::vector<StoredMessage> LoopbackMailbox::after(const std::string& account, uint64_t version,
                                                  std::size_t count) const {
  const auto found = byAccount_.find(account);
  if (found == byAccount_.end() || version == UINT64_MAX) return {};
  const auto first = fromVersion(found->second, version + 1);
  const auto available = static_cast<std::size_t>(found->second.end() - first);
  return {first, first + static_cast<std::ptrdiff_t>(std::min(count, available))};
}

std::vector<StoredMessage> LoopbackMailbox::all(const std::string& account) const {
  const auto found = byAccount_.find(account);
  return found == byAccount_.end() ? std::vector<StoredMessage>{} : found->second;
}

const StoredMessage* LoopbackMailbox::find(const std::string& account, uint64_t version) const {
  const auto found = byAccount_.find(account);
  if (found == byAccount_.end()) return nullptr;
  const auto message = fromVersion(found->second, version);
  return message != found->second.end() && message->version == version ? &*message : nullptr;
}

}  // namespace loopback
