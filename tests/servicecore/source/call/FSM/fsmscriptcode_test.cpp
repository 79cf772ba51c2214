#include "servicecore/source/call/FSM/fsmscriptcode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/servicecore/source/call/FSM/fsm_test_machine.h"

namespace {

struct RuleMatchCase {
  const char* name;
  uint32_f ruleStatus;
  uint32_f messageId;
  uint32_f messageStatus;
  bool matches;
};

class FsmRuleMatchTest : public ::testing::TestWithParam<RuleMatchCase> {};

TEST_P(FsmRuleMatchTest, MatchesByIdThenStatus) {
  const RuleMatchCase& row = GetParam();
  const CFsmRule rule(7, row.ruleStatus, 1);
  EXPECT_EQ(rule.IsMatch(row.messageId, row.messageStatus), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FsmRuleMatchTest,
    ::testing::Values(
        RuleMatchCase{"AnyStatusZero", kFsmAnyStatus, 7, 0, true},
        RuleMatchCase{"AnyStatusAllOnes32", kFsmAnyStatus, 7, 0xFFFFFFFFu, true},
        RuleMatchCase{"AnyStatusAbove32Bits", kFsmAnyStatus, 7, 0x100000005ull, true},
        RuleMatchCase{"AnyStatusAllOnes64", kFsmAnyStatus, 7, UINT64_MAX, true},
        RuleMatchCase{"AnyStatusOtherId", kFsmAnyStatus, 8, 0, false},
        RuleMatchCase{"ExactStatus", 5, 7, 5, true},
        RuleMatchCase{"BelowStatus", 5, 7, 4, false},
        RuleMatchCase{"AboveStatus", 5, 7, 6, false},
        RuleMatchCase{"StatusEqualInLow32BitsOnly", 5, 7, 0x100000005ull, false},
        RuleMatchCase{"ExactStatusOtherId", 5, 6, 5, false},
        RuleMatchCase{"IdAbove32Bits", kFsmAnyStatus, 0x100000007ull, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FsmStateTest, FirstMatchingRuleInInsertionOrderWins) {
  CFsmState state(0, "stA");
  state.AddRule(new CFsmRule(3, 9, 10));
  state.AddRule(new CFsmRule(3, kFsmAnyStatus, 11));
  state.AddRule(new CFsmRule(3, kFsmAnyStatus, 12));
  EXPECT_EQ(state.FindRule(3, 9)->GetNextStateID(), 10u);
  EXPECT_EQ(state.FindRule(3, 1)->GetNextStateID(), 11u);
  EXPECT_EQ(state.FindRule(4, 9), nullptr);
}

TEST(FsmScriptTableTest, LooksStatesUpByIdWithinTheTable) {
  CScriptTable machine("M", 0, 15, 4);
  machine.AddState(new CFsmState(0, "stZero"));
  machine.AddState(new CFsmState(3, "stThree"));
  EXPECT_EQ(machine.GetStateName(3), "stThree");
  EXPECT_EQ(machine.GetState(1), nullptr);  // an empty entry
  EXPECT_EQ(machine.GetStateName(1), "");
  EXPECT_EQ(machine.GetState(4), nullptr);  // the entry at the table size exists, always empty
  EXPECT_EQ(machine.GetState(5), nullptr);
  EXPECT_EQ(machine.GetStateName(UINT64_MAX), "");
}

TEST(FsmScriptTest, ChainAddsStatesAndRulesToTheLastMachineAndState) {
  CFsmScript script;
  script + new CScriptTable("First", 0, 0, 8) + new CFsmState(0, "a") +
      new CFsmRule(1, kFsmAnyStatus, 1) + new CFsmState(1, "b") +
      new CFsmRule(2, kFsmAnyStatus, 0) + new CScriptTable("Second", 5, 0, 8) +
      new CFsmState(5, "c") + new CFsmRule(1, kFsmAnyStatus, 5);

  const CScriptTable* first = script.GetStateMachine("First");
  const CScriptTable* second = script.GetStateMachine("Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetState(0)->FindRule(1, 0)->GetNextStateID(), 1u);
  EXPECT_EQ(first->GetState(0)->FindRule(2, 0), nullptr);
  EXPECT_EQ(first->GetState(1)->FindRule(2, 0)->GetNextStateID(), 0u);
  EXPECT_EQ(first->GetState(5), nullptr);
  EXPECT_EQ(second->GetInitStateID(), 5u);
  EXPECT_NE(second->GetState(5)->FindRule(1, 0), nullptr);
}

TEST(FsmScriptTest, FindsMachinesByExactName) {
  CFsmScript script;
  EXPECT_EQ(script.GetStateMachine("Common"), nullptr);
  script + new CScriptTable("Common", 0, 15, 4);
  EXPECT_NE(script.GetStateMachine("Common"), nullptr);
  EXPECT_EQ(script.GetStateMachine("common"), nullptr);
  EXPECT_EQ(script.GetStateMachine("Common "), nullptr);
}

TEST(FsmRuleTest, ShiftRunsTheActionAsAMemberOfTheObject) {
  CScriptTable machine("M", 0, 0, 2);
  machine.AddState(new CFsmState(0, "a"));
  RecordingFsmObject object(1, &machine);
  const CFsmRule withAction(1, kFsmAnyStatus, 0, MakeFsmAction(&RecordingFsmObject::Action));
  const CFsmRule withoutAction(1, kFsmAnyStatus, 0);
  const fsm::CMessage message(1, 0);
  EXPECT_FALSE(withAction.OnShift(&object, message));  // the action's own result
  EXPECT_FALSE(withoutAction.OnShift(&object, message));
  EXPECT_EQ(object.log, std::vector<std::string>{"action cur=0 prev=0"});
}

// Guards that stop the process: each row builds a broken script.
struct GuardCase {
  const char* name;
  void (*build)();
  const char* expression;
};

class FsmGuardDeathTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(FsmGuardDeathTest, StopsTheProcessNamingTheExpression) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const GuardCase& row = GetParam();
  EXPECT_DEATH(row.build(), ::testing::HasSubstr(row.expression));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FsmGuardDeathTest,
    ::testing::Values(
        GuardCase{"StateIdEqualToTableSize",
                  [] {
                    CFsmScript script;
                    script + new CScriptTable("M", 0, 0, 4) + new CFsmState(4, "x");
                  },
                  "pState->GetStateID() < (uint32_f)m_TableSize"},
        GuardCase{"StateIdTaken",
                  [] {
                    CFsmScript script;
                    script + new CScriptTable("M", 0, 0, 4) + new CFsmState(1, "x") +
                        new CFsmState(1, "y");
                  },
                  "m_pStateTable[pState->GetStateID()] == NULL"},
        GuardCase{"RuleBeforeAnyState",
                  [] {
                    CFsmScript script;
                    script + new CScriptTable("M", 0, 0, 4) + new CFsmRule(1, kFsmAnyStatus, 0);
                  },
                  "!m_StateList.empty()"},
        GuardCase{"StateBeforeAnyMachine",
                  [] {
                    CFsmScript script;
                    script + new CFsmState(0, "x");
                  },
                  "!m_MachineList.empty()"},
        GuardCase{"MachineNameTaken",
                  [] {
                    CFsmScript script;
                    script + new CScriptTable("M", 0, 0, 4) + new CScriptTable("M", 0, 0, 4);
                  },
                  "GetStateMachine(pMachine->GetMachineName()) == NULL"},
        GuardCase{"NullMachine",
                  [] {
                    CFsmScript script;
                    script + static_cast<CScriptTable*>(nullptr);
                  },
                  "pMachine"},
        GuardCase{"EmptyTable", [] { CScriptTable machine("M", 0, 0, 0); }, "size > 0"},
        GuardCase{"ObjectWithoutMachine", [] { RecordingFsmObject object(1, nullptr); },
                  "m_pStateMachine"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
