#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace loopback {

// One chat message as the service keeps it for its receiver.
struct StoredMessage {
  uint64_t version = 0;  // in the receiver's store: 1, 2, 3, ...
  std::string msgId;
  std::string sender;
  std::string receiver;
  uint32_t msgType = 1;
  bool hasMsgType = false;  // the sender's record had the field (absent means text)
  std::string content;      // as sent: compressed when contentLength is not 0
  uint32_t contentLength = 0;
  std::string userData;
  std::string dateCreated;
  // The id the sender's client gave it: "<link id>|<client sequence number>"; empty for messages
  // of the service itself.
  std::string senderMessageId;
  // An attachment on the file server: its download address and file name.
  std::string fileUrl;
  std::string fileName;
};

// A kept message's fields in a wire record of a message's shape (pushed or synchronised).
template <class Record>
void fillMessageRecord(Record& record, const StoredMessage& kept) {
  record.set_version(kept.version);
  if (kept.hasMsgType) record.set_msgtype(kept.msgType);
  record.set_msgid(kept.msgId);
  record.set_msgcontent(kept.content);
  record.set_msgsender(kept.sender);
  record.set_msgreceiver(kept.receiver);
  if (!kept.userData.empty()) record.set_msgdomain(kept.userData);
  record.set_msgdatecreated(kept.dateCreated);
  if (kept.contentLength != 0) record.set_msgcontentlen(kept.contentLength);
  if (!kept.fileUrl.empty()) record.set_msgfileurl(kept.fileUrl);
  if (!kept.fileName.empty()) record.set_msgfilename(kept.fileName);
}

// The numbers of a version list ("3,4,5"), in its order; those that do not parse are left out.
std::vector<uint64_t> versionsOf(const std::string& versionList);

// The messages of every account, numbered per receiver in arrival order (1, 2, 3, ..., or on
// from where the numbering was moved). Not thread-safe: its owner locks.
class LoopbackMailbox {
 public:
  // Keeps the message for its receiver and returns it with its version and id.
  const StoredMessage& keep(StoredMessage message);
  // The account's next message gets `version` (when above its newest), the ones after it count
  // on from there: a service whose numbering jumps.
  void numberNextFrom(const std::string& account, uint64_t version);
  // The account's count starts again: its messages are gone, the next gets `version`.
  void restartCount(const std::string& account, uint64_t version);
  // The newest version of the account; 0 when it has none.
  uint64_t newestVersion(const std::string& account) const;
  // The messages of `versionList` ("3,4,5") that the account has, in the list's order; numbers
  // that do not parse or are unknown are left out.
  std::vector<StoredMessage> select(const std::string& account,
                                    const std::string& versionList) const;
  // Up to `count` of the account's messages above `version`, in version order.
  std::vector<StoredMessage> after(const std::string& account, uint64_t version, std::size_t count) const;
  std::vector<StoredMessage> all(const std::string& account) const;
  // The account's message of that version; null when it has none.
  const StoredMessage* find(const std::string& account, uint64_t version) const;

 private:
  std::map<std::string, std::vector<StoredMessage>> byAccount_;  // each in version order
  std::map<std::string, uint64_t> nextVersion_;
  uint64_t nextId_ = 1;
};

}  // namespace loopback
