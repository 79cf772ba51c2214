#pragma once

#include <cstdint>

// What the communication client reports to the app. Every operation is optional: the defaults
// do nothing, and the client calls an operation only while a delegate is set. The parts follow
// the client's areas; each area's work adds its operations to its part.

class QVDelegateBase {
 public:
  virtual ~QVDelegateBase() = default;
};

// Network changes.
class QVNetworkDelegate : public virtual QVDelegateBase {
 public:
  // The network type after a reachability change: 0 none, 1 Wi-Fi, 2 4G, 3 3G, 4 2G. Main
  // thread.
  virtual void onReachbilityChanged(int64_t /*networkType*/) {}
};

// Chat messages.
class QVChatDelegate : public virtual QVDelegateBase {};

// Group notices.
class QVGroupDelegate : public virtual QVDelegateBase {};

class QVMessageDelegate : public QVChatDelegate, public QVGroupDelegate {};

// The customer-service desk.
class QVDeskDelegate : public virtual QVDelegateBase {};

// VoIP calls.
class QVVoIPCallDelegate : public virtual QVDelegateBase {};

// Meetings.
class QVMeetingDelegate : public virtual QVDelegateBase {};

// The phone's own calls.
class QVSystemDelegate : public virtual QVDelegateBase {
 public:
  // 1 a phone call is being dialled, 2 one is coming in or connected, 3 one ended. Called on a
  // background queue: the app moves to the main thread itself.
  virtual void onSystemEvents(int32_t /*event*/) {}
};

class QVDeviceDelegate : public QVNetworkDelegate,
                         public QVMessageDelegate,
                         public QVDeskDelegate,
                         public QVVoIPCallDelegate,
                         public QVMeetingDelegate,
                         public QVSystemDelegate {};
