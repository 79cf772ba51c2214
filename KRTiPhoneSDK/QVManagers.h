#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVError.h"

class QVMessage;

// The managers the facade hands to the app: messages (chat, groups, the customer-service desk),
// VoIP calls (placing and settings) and meetings. Each area's work adds its operations to its
// protocol.

class QVManagerBase {
 public:
  virtual ~QVManagerBase() = default;
};

// Receives the transfer ratio (0.0-1.0) of a message's upload or download. Main thread.
class QVProgressDelegate {
 public:
  virtual ~QVProgressDelegate() = default;
  virtual void setProgress(float progress, const std::shared_ptr<QVMessage>& message) = 0;
};

// Stand-in answer of a voice, video, picture or file send: their upload road is not built yet.
// Not a code of the service or the core.
inline constexpr int64_t kQVStandInMediaSendNotBuilt = 179017;

class QVChatManager : public virtual QVManagerBase {
 public:
  using SendCompletion = std::function<void(const QVError&, const std::shared_ptr<QVMessage>&)>;
  // Sends the message one-to-one or to a group (a receiver starting with "g") and returns its
  // id as it stands when the call returns: the provisional one (milliseconds since 1970) or,
  // once the core took the request and a completion was given, "<link id>|<sequence number>".
  // A failed check or a refusal reaches the completion 0.5 s later on the calling thread; the
  // result of an accepted send reaches it on the main thread. Main thread.
  virtual std::string sendMessage(const std::shared_ptr<QVMessage>& message,
                                  std::weak_ptr<QVProgressDelegate> progress, SendCompletion completion) = 0;
};
class QVGroupManager : public virtual QVManagerBase {};
// Its operations are optional.
class QVDeskManager : public virtual QVManagerBase {};
class QVMessageManager : public QVChatManager, public QVGroupManager, public QVDeskManager {};

class QVVoIPCallManager : public virtual QVManagerBase {};
class QVVoIPSetManager : public virtual QVManagerBase {};
class QVVoIPManager : public QVVoIPCallManager, public QVVoIPSetManager {};

class QVMeetingManager : public virtual QVManagerBase {};
