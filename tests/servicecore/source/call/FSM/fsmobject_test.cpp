#include "servicecore/source/call/FSM/fsmobject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/call/FSM/fsmservice.h"
#include "tests/servicecore/source/call/FSM/fsm_test_machine.h"

namespace {

using Log = std::vector<std::string>;

// States 1 "stOne" (initial), 2 "stTwo", 3 "stLoop". Message 10 moves 1 -> 2 with the action,
// 11 loops 3 -> 3 with the action, 12 moves 2 -> 3, 13 leads to 9, which names no state.
class FsmObjectTest : public ::testing::Test {
 protected:
  FsmObjectTest() {
    const FsmAction action = MakeFsmAction(&RecordingFsmObject::Action);
    script_ + new CScriptTable("Test", 1, 0, 8) + new CFsmState(1, "stOne") +
        new CFsmRule(10, kFsmAnyStatus, 2, action) + new CFsmRule(13, kFsmAnyStatus, 9) +
        new CFsmState(2, "stTwo") + new CFsmRule(12, kFsmAnyStatus, 3) +
        new CFsmState(3, "stLoop") + new CFsmRule(11, kFsmAnyStatus, 3, action);
    machine_ = script_.GetStateMachine("Test");
  }

  CFsmScript script_;
  const CScriptTable* machine_ = nullptr;
};

TEST_F(FsmObjectTest, NewObjectStartsInTheInitialStateOnBothWords) {
  RecordingFsmObject object(4, machine_);
  EXPECT_EQ(object.GetObjectID(), 4u);
  EXPECT_EQ(object.GetCurStateID(), 1u);
  EXPECT_EQ(object.GetPrevStateID(), 1u);
  EXPECT_EQ(object.GetCurStateName(), "stOne");
}

TEST_F(FsmObjectTest, TransitionRunsExitTransitionActionEnterInOrder) {
  RecordingFsmObject object(1, machine_);
  EXPECT_TRUE(object.Poll(fsm::CMessage(10, 0x100000000ull)));
  // Exit and action still see the old state; enter sees the new one with the old as previous.
  // The hooks answer false, which does not stop the transition.
  EXPECT_EQ(object.log, (Log{"exit cur=1 prev=1", "transition 10/4294967296 stOne->stTwo",
                             "action cur=1 prev=1", "enter cur=2 prev=1"}));
  EXPECT_EQ(object.GetCurStateName(), "stTwo");
}

TEST_F(FsmObjectTest, SelfTransitionRunsEveryHookAndLeavesPreviousEqualToCurrent) {
  RecordingFsmObject object(1, machine_);
  object.Poll(fsm::CMessage(10, 0));
  object.Poll(fsm::CMessage(12, 0));
  object.log.clear();
  EXPECT_TRUE(object.Poll(fsm::CMessage(11, 0)));
  EXPECT_EQ(object.log, (Log{"exit cur=3 prev=2", "transition 11/0 stLoop->stLoop",
                             "action cur=3 prev=2", "enter cur=3 prev=3"}));
  EXPECT_EQ(object.GetPrevStateID(), object.GetCurStateID());
}

TEST_F(FsmObjectTest, UnmatchedMessageRunsNoHookAndAnswersWithOnUnexpectedEvent) {
  RecordingFsmObject object(1, machine_);
  object.unexpectedResult = false;
  EXPECT_FALSE(object.Poll(fsm::CMessage(12, 0)));  // a rule of another state
  EXPECT_EQ(object.log, Log{"unexpected 12"});
  EXPECT_EQ(object.GetCurStateID(), 1u);
  EXPECT_EQ(object.GetPrevStateID(), 1u);
}

TEST_F(FsmObjectTest, BaseObjectAcceptsUnmatchedMessages) {
  fsm::CFsmObject<fsm::CMessage> object(1, machine_);
  EXPECT_TRUE(object.Poll(fsm::CMessage(99, 0)));
  EXPECT_EQ(object.GetCurStateID(), 1u);
}

TEST_F(FsmObjectTest, RuleToAStateThatDoesNotExistStopsBeforeAnyHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        RecordingFsmObject object(1, machine_);
        object.Poll(fsm::CMessage(13, 0));
      },
      "pNextState");
}

TEST_F(FsmObjectTest, CurrentStateThatDoesNotExistStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        RecordingFsmObject object(1, machine_);
        object.SetCurStateID(7);
        object.Poll(fsm::CMessage(10, 0));
      },
      "pCurState");
}

TEST_F(FsmObjectTest, DestroyingAnObjectLeavesItsMachine) {
  { RecordingFsmObject object(1, machine_); }
  EXPECT_EQ(script_.GetStateMachine("Test")->GetStateName(2), "stTwo");
}

// A service whose objects are keyed by the message status; it creates an object for status 1
// and retires objects that reached "stTwo".
class RecordingService : public fsm::CFsmService<fsm::CMessage, RecordingFsmObject> {
 public:
  explicit RecordingService(const CScriptTable* machine) : machine_(machine) {}

  RecordingFsmObject* PrehandleMessage(const fsm::CMessage& message) override {
    log.push_back("prehandle");
    auto found = objects.find(message.GetStatus());
    if (found != objects.end()) return found->second.get();
    if (message.GetStatus() != 1) return nullptr;
    auto& created = objects[1];
    created = std::make_unique<RecordingFsmObject>(1, machine_);
    return created.get();
  }
  void CheckSessionEnd(RecordingFsmObject* object) override {
    log.push_back("check " + object->GetCurStateName());
    if (object->GetCurStateID() == 2) objects.erase(object->GetObjectID());
  }
  bool OnUnexpectedEvent(const fsm::CMessage&) override {
    log.push_back("no object");
    return false;
  }

  std::map<uint32_f, std::unique_ptr<RecordingFsmObject>> objects;
  Log log;

 private:
  const CScriptTable* machine_;
};

TEST_F(FsmObjectTest, ServiceWithoutObjectAnswersWithItsOwnUnexpectedEvent) {
  RecordingService service(machine_);
  EXPECT_FALSE(service.ProcessMessage(fsm::CMessage(10, 2)));
  EXPECT_EQ(service.log, (Log{"prehandle", "no object"}));
}

TEST_F(FsmObjectTest, ServiceChecksTheObjectAfterEveryPollAndMayRetireIt) {
  RecordingService service(machine_);
  EXPECT_TRUE(service.ProcessMessage(fsm::CMessage(12, 1)));  // no rule in stOne
  EXPECT_TRUE(service.ProcessMessage(fsm::CMessage(10, 1)));
  EXPECT_EQ(service.log, (Log{"prehandle", "check stOne", "prehandle", "check stTwo"}));
  EXPECT_TRUE(service.objects.empty());
}

}  // namespace
