#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "platform/base/dispatch.h"

// Kinds of member-video requests.
inline constexpr int kQVMemberVideoRequest = -5;
inline constexpr int kQVMemberVideoCancel = -6;

// The client's shared registry: pending requests by client sequence number, records of active
// calls by call id, the logged-in user's local message version, and a few process-wide flags.
// Lives for the whole process (a shared instance). Thread-safe: one lock each for the call
// records, the pending requests and the message version, each held only around one access; no
// path takes two of them, and records are let go outside them.
class QVShareData {
 public:
  static std::shared_ptr<QVShareData> sharedInstance();

  // Ask for device permissions (the microphone at login, the camera in calls) and warn when
  // refused. Off at start-up.
  bool isDisplayAuthWarn() const { return isDisplayAuthWarn_.load(); }
  void setIsDisplayAuthWarn(bool warn) { isDisplayAuthWarn_.store(warn); }

  // Pending requests. The "NS" forms take the number as a result dictionary holds it (any
  // integer type): a number finds the record stored under the integer of the same value.
  std::shared_ptr<QVCallBackBlock> getCallbackOfClientNo(uint32_t clientNo) const;
  std::shared_ptr<QVCallBackBlock> getCallbackOfNSClientNo(const std::any& clientNo) const;
  void setCallback(std::shared_ptr<QVCallBackBlock> record, uint32_t clientNo);
  void removeCallBackForClientNo(uint32_t clientNo);
  void removeCallBackForNSClientNo(const std::any& clientNo);

  // Records of active calls; an empty call id is ignored on removal.
  void setVoIPCallBack(std::shared_ptr<QVCallBackBlock> record, const std::string& callId);
  std::shared_ptr<QVCallBackBlock> getVoIPCallBackOfCallId(const std::string& callId) const;
  void removeVoIPCallBackForCallId(const std::string& callId);

  // The local message version of the logged-in user, kept in user defaults under
  // "<version key>_curversion" ("currentVersion" until a login sets the key); 0 when none. A
  // version the delivery moved and not yet saved stays with its key across a change of key.
  void setCurMsgVerOfUserName(const std::string& versionKey);
  std::string curMsgVerKey() const;
  // Moves the version and saves user defaults at once.
  void setVersion(uint64_t version);
  uint64_t version() const;

  // The delivery loop's step: the version moves in memory only (version() sees it at once).
  // It reaches user defaults through saveDeliveredVersion(), after the app was handed every
  // message up to it: a crash in between makes the next login fetch those messages again,
  // never pass them unseen, and delivery does not wait for a file write per message.
  void advanceVersion(uint64_t version);
  // The version of the moment, to be saved once the hand-overs queued before it have run.
  struct VersionMark {
    std::string key;
    uint64_t version = 0;
    uint64_t generation = 0;  // of setVersion() calls: a mark older than one is stale
  };
  VersionMark versionMark() const;
  // Stores the mark's version in user defaults and has them written on a background queue
  // kDeliveredVersionWriteSeconds later: the deliveries of that time share one write (a write
  // carries the latest values). A stale mark is dropped.
  void saveDeliveredVersion(const VersionMark& mark);
  static constexpr double kDeliveredVersionWriteSeconds = 1.0;
  // Writes user defaults now when a saved version waits for its write. Any thread.
  void flushDeliveredVersion();
  // While the version store's clearing waits for its commit, the version moves in memory only:
  // saved before the clearing is written, a kill would leave it over the rows the clearing took.
  // Once written, the last version that waited is saved; once lost (the file closed with it),
  // the version in memory goes back to the saved one, which the file's rows go with.
  void holdVersionSaves();
  void releaseVersionSaves();
  void dropHeldVersionSaves();

  // Version synchronisation: the versions asked for under the client sequence number of the
  // request in flight, and the "not available" answers counted per version. Read and written
  // whole; emptied at login and whenever the version store is reopened.
  using SyncRequests = std::map<uint32_t, std::vector<uint64_t>>;
  using SyncFailures = std::map<uint64_t, int64_t>;
  SyncRequests syncMessageVerRequest() const;
  void setSyncMessageVerRequest(SyncRequests requests);
  SyncFailures syncMessageRequestTimes() const;
  void setSyncMessageRequestTimes(SyncFailures failures);

  // Kind of call flow in progress: 0 nothing, 1 a call, 2 a meeting.
  uint64_t runningType() const { return runningType_.load(); }
  void setRunningType(uint64_t type) { runningType_.store(type); }

  // Meetings. Whole meeting ids by the 30-character ids that stand for them ("" when none);
  // the application prefix of member accounts ("" until a member list names one); and the
  // member-video request of each kind (kQVMemberVideoRequest, kQVMemberVideoCancel), kept
  // apart from the pending requests so that they cannot meet a client sequence number.
  void setLongMeetingId(const std::string& shortId, const std::string& fullId);
  std::string longMeetingId(const std::string& shortId) const;
  std::string appPrefix() const;
  void setAppPrefix(std::string prefix);
  void setMemberVideoCallBack(std::shared_ptr<QVCallBackBlock> record, int kind);
  std::shared_ptr<QVCallBackBlock> getMemberVideoCallBack(int kind) const;

  // Removes every entry of the app's user defaults and saves them.
  void clearUserDefault();

  // Base64 of `text` enciphered with the core's 8-byte block cipher under `key`; "" for an
  // empty text or when the core refuses (no core, no key).
  static std::string tolv_encodedData(std::string_view text, std::string_view key);
  // Standard Base64 of the bytes.
  static std::string tolvaneBase64(std::string_view bytes);
  // The bytes of a Base64 text, read leniently: characters outside the alphabet are skipped,
  // reading ends with the group that holds the first "=", and a short last group gives the
  // bytes it has.
  static std::string tolv_Base64EncodedString(std::string_view text);
  // Turns the proximity sensor and the idle-timer suppression on or off together, for a call.
  // Main thread.
  static void enterVoipCallFlow(bool inCall);
  // The app's display name, else its bundle name.
  static std::string getBundleDisplayName();

 private:
  // Records by key under a lock of their own, held only around one access; a record that is
  // replaced or removed is let go after the lock.
  template <class Key>
  class RecordTable {
   public:
    std::shared_ptr<QVCallBackBlock> get(const Key& key) const {
      std::lock_guard lock(lock_);
      const auto found = records_.find(key);
      return found == records_.end() ? nullptr : found->second;
    }
    // A null record removes the key.
    void set(const Key& key, std::shared_ptr<QVCallBackBlock> record) {
      std::shared_ptr<QVCallBackBlock> previous;
      std::lock_guard lock(lock_);
      if (record) {
        previous = std::exchange(records_[key], std::move(record));
      } else if (const auto found = records_.find(key); found != records_.end()) {
        previous = std::move(found->second);
        records_.erase(found);
      }
    }

   private:
    mutable std::mutex lock_;
    std::map<Key, std::shared_ptr<QVCallBackBlock>> records_;
  };

  std::atomic<bool> isDisplayAuthWarn_{false};
  std::atomic<uint64_t> runningType_{0};
  RecordTable<std::string> msgIdDic_;         // lock A: active calls by call id
  RecordTable<uint32_t> callbackBolckDic_;   // lock B: pending requests by sequence number

  // Stores the version under the key in user defaults, or keeps it for releaseVersionSaves()
  // while saves are held: false then. Under versionLock_.
  bool saveVersionLocked(const std::string& key, uint64_t version);

  mutable std::mutex versionLock_;  // lock C: the seven below
  std::string curMsgVerKey_ = "currentVersion";
  std::optional<uint64_t> liveVersion_;  // ahead of user defaults while a save is due
  std::map<std::string, uint64_t> liveVersionsAway_;  // the same of other keys, by key
  uint64_t versionGeneration_ = 0;
  bool versionSavesHeld_ = false;
  std::optional<std::pair<std::string, uint64_t>> heldVersionSave_;  // the last save that waited: key, version
  std::shared_ptr<dispatch::Queue> versionWriter_;
  // Set while a write of user defaults waits on versionWriter_.
  std::shared_ptr<std::atomic<bool>> versionWriteQueued_ = std::make_shared<std::atomic<bool>>(false);

  RecordTable<int> memberVideoDic_;  // lock E: member-video requests by kind
  mutable std::mutex meetingLock_;   // lock F: the two below
  std::map<std::string, std::string> longMeetingDic_;
  std::string appPrefix_;

  mutable std::mutex syncLock_;  // lock D: the two below
  SyncRequests syncMessageVerRequest_;
  SyncFailures syncMessageRequestTimes_;
};
