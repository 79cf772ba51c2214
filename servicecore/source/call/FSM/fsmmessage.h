#pragma once

#include <cstdint>

// Words of the state-machine framework: state ids, message ids and status words. They are 64
// bits wide and always compared unsigned.
using uint32_f = uint64_t;

// A rule's status that matches every status word. It is the 32-bit all-ones value kept in the
// 64-bit word, so it also matches status words above 32 bits.
constexpr uint32_f kFsmAnyStatus = 0xFFFFFFFFu;

// The framework's guards: a script or a driver that breaks the framework's rules stops the process
// with the function, the file, the line and the failed expression.
[[noreturn]] void FsmGuardFailed(const char* function, const char* file, int line,
                                 const char* expression);
#define FSM_GUARD(expression) \
  ((expression) ? (void)0 : FsmGuardFailed(__func__, __FILE__, __LINE__, #expression))

namespace fsm {

// Base of every message: an id that selects the rules of a state and one status word.
class CMessage {
 public:
  CMessage(uint32_f msgId, uint32_f status) : m_MsgID(msgId), m_Status(status) {}
  CMessage(const CMessage&) = default;
  CMessage& operator=(const CMessage&) = default;
  virtual ~CMessage() = default;

  uint32_f GetMsgID() const { return m_MsgID; }
  void SetMsgID(uint32_f msgId) { m_MsgID = msgId; }
  uint32_f GetStatus() const { return m_Status; }
  void SetStatus(uint32_f status) { m_Status = status; }

 private:
  uint32_f m_MsgID;
  uint32_f m_Status;
};

// What a rule's action and a state's handler slots are members of: every FSM object derives from
// it, so the script needs no knowledge of the object's own class.
class CFsmActionTarget {
 public:
  virtual ~CFsmActionTarget() = default;
};

}  // namespace fsm

// A member of the FSM object's class run on a transition; null for none.
using FsmAction = bool (fsm::CFsmActionTarget::*)(const fsm::CMessage&);

// The action of a member function of a class derived from CFsmActionTarget.
template <typename Object>
FsmAction MakeFsmAction(bool (Object::*member)(const fsm::CMessage&)) {
  return static_cast<FsmAction>(member);
}
