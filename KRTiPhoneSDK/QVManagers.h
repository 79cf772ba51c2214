#pragma once

// The managers the facade hands to the app: messages (chat, groups, the customer-service desk),
// VoIP calls (placing and settings) and meetings. Each area's work adds its operations to its
// protocol.

class QVManagerBase {
 public:
  virtual ~QVManagerBase() = default;
};

class QVChatManager : public virtual QVManagerBase {};
class QVGroupManager : public virtual QVManagerBase {};
// Its operations are optional.
class QVDeskManager : public virtual QVManagerBase {};
class QVMessageManager : public QVChatManager, public QVGroupManager, public QVDeskManager {};

class QVVoIPCallManager : public virtual QVManagerBase {};
class QVVoIPSetManager : public virtual QVManagerBase {};
class QVVoIPManager : public QVVoIPCallManager, public QVVoIPSetManager {};

class QVMeetingManager : public virtual QVManagerBase {};
