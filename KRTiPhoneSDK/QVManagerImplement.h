#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVManagers.h"
#include "platform/base/object.h"

class QVDevice;

// What every manager implementation shares: the facade it works for (not owned: the facade
// owns its managers) and the delivery of completions. Made by the facade's start-up.
class QVManagerImplement : public foundation::Object {
  FOUNDATION_CLASS(QVManagerImplement)

 public:
  explicit QVManagerImplement(std::weak_ptr<QVDevice> device) : device_(std::move(device)) {}

  // Runs the callback on the main thread: at once when called there, else queued.
  void performBlockOnMainThread(std::function<void()> block);
  // Runs the callback 0.5 s from now on the calling thread's run loop: how a request reports a
  // failure found before or by its core call.
  void performBolockDelayOnCurThread(std::function<void()> block);
  void callBlock(const std::function<void()>& block);

 protected:
  std::shared_ptr<QVDevice> device() const { return device_.lock(); }

 private:
  std::weak_ptr<QVDevice> device_;
};

// The message manager: chat, groups and the customer-service desk.
class QVMessageManagerImplement : public QVManagerImplement, public QVMessageManager {
  FOUNDATION_CLASS(QVMessageManagerImplement)

 public:
  using QVManagerImplement::QVManagerImplement;

  // The logged-in account, the sender of what this manager sends. Any thread.
  std::string senderName() const {
    std::lock_guard lock(senderLock_);
    return senderName_;
  }
  void setSenderName(std::string name) {
    std::lock_guard lock(senderLock_);
    senderName_ = std::move(name);
  }

  std::string sendMessage(const std::shared_ptr<QVMessage>& message, std::weak_ptr<QVProgressDelegate> progress,
                          SendCompletion completion) override;

 private:
  mutable std::mutex senderLock_;  // guards senderName_
  std::string senderName_;
};

// The VoIP and meeting managers: QVVoIPManagerImplement.h, QVMeetingManagerImplement.h.
