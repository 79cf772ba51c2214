#include "tests/servicecore/loopback/LoopbackMailbox.h"

#include <charconv>

namespace loopback {

const StoredMessage& LoopbackMailbox::keep(StoredMessage message) {
  std::vector<StoredMessage>& box = byAccount_[message.receiver];
  message.version = box.size() + 1;
  message.msgId = "msg-" + std::to_string(nextId_++);
  box.push_back(std::move(message));
  return box.back();
}

uint64_t LoopbackMailbox::newestVersion(const std::string& account) const {
  const auto found = byAccount_.find(account);
  return found == byAccount_.end() ? 0 : found->second.size();
}

std::vector<StoredMessage> LoopbackMailbox::select(const std::string& account,
                                                   const std::string& versionList) const {
  std::vector<StoredMessage> selected;
  const auto found = byAccount_.find(account);
  if (found == byAccount_.end()) return selected;
  const std::vector<StoredMessage>& box = found->second;
  std::size_t at = 0;
  while (at <= versionList.size()) {
    std::size_t end = versionList.find(',', at);
    if (end == std::string::npos) end = versionList.size();
    uint64_t version = 0;
    const char* first = versionList.data() + at;
    const char* last = versionList.data() + end;
    const auto parsed = std::from_chars(first, last, version);
    if (parsed.ec == std::errc() && parsed.ptr == last && version >= 1 && version <= box.size()) {
      selected.push_back(box[version - 1]);
    }
    at = end + 1;
  }
  return selected;
}

std::vector<StoredMessage> LoopbackMailbox::all(const std::string& account) const {
  const auto found = byAccount_.find(account);
  return found == byAccount_.end() ? std::vector<StoredMessage>{} : found->second;
}

const StoredMessage* LoopbackMailbox::find(const std::string& account, uint64_t version) const {
  const auto found = byAccount_.find(account);
  if (found == byAccount_.end()) return nullptr;
  for (const StoredMessage& message : found->second) {
    if (message.version == version) return &message;
  }
  return nullptr;
}

}  // namespace loopback
