#include "servicecore/source/servicecore_addrselect.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/address_fixture.h"

namespace {

using AddressSelectionTest = AddressTest;

std::string address(const std::string& host, int32_t port) {
  return host + ":" + std::to_string(port);
}

TEST_F(AddressSelectionTest, AnEmptyTableFailsEverySelectionAndStillHandsOnAnEmptyAddress) {
  std::string host = "kept";
  int32_t port = 7;
  bool allSelected = true;
  EXPECT_EQ(ProxyAddrMapRandomSelect(core_, host, port, 1), 171034);
  EXPECT_EQ(ProxyAddrMapPrioritySelect(core_, host, port, 1), 171034);
  EXPECT_EQ(ProxyAddrMapCompositeSelect(core_, host, port, 1), 171034);
  EXPECT_EQ(ProxyAddrMapGetSelectStat(core_, 1, allSelected), 171034);
  EXPECT_FALSE(allSelected);
  EXPECT_EQ(ProxyAddrMapSetSelect(core_, 4), 171034);
  EXPECT_EQ(ProxyAddrMapSetPriority(core_, 1), 171034);
  EXPECT_EQ(ProxyAddrMapEraseByVersion(core_, 0), 171034);
  EXPECT_EQ(address(host, port), "kept:7");
  EXPECT_TRUE(traced("ProxyAddrMapCompositeSelect,m_ServiceCoreProxyAddrMap.size()<=0"));

  core_->m_serviceManage->SetConnectorAddress("old", 1);
  ServiceLog::clear();
  ClientRecorder::clear();
  EXPECT_EQ(qvcore_set_ServerArr_policy(core_, 0, 4), 171034);
  EXPECT_EQ(connector(), ":0");
  const std::vector<std::string> expected = {
      "file:SetFileServerAddr(,0)", "file:SetLoadBalancerAddr(,0)", "file:SetFileServerAddr(,0)"};
  EXPECT_EQ(ServiceLog::entries(), expected);
  EXPECT_TRUE(traced(
      "qvcore_set_ServerArr_policy(),[connectHost=,port=0],[lvsHost=,port=0],[fileHost=,port=0]"));
}

// One row per composite choice: the table before, the kind asked for, the entries that may be
// given out, and the marks after (an entry left out of `tried` is unmarked).
struct CompositeCase {
  const char* name;
  std::vector<ProxyAddr> entries;
  int32_t type;
  int expectedResult;
  std::set<std::string> allowed;
  std::set<std::string> tried;
};

ProxyAddr entry(const char* host, int32_t type, uint8_t priority, bool selected = false) {
  ProxyAddr e;
  std::snprintf(e.host, sizeof e.host, "%s", host);
  e.port = 80;
  e.type = type;
  e.priority = priority;
  e.isSelected = selected;
  return e;
}

TEST_F(AddressSelectionTest, TheCompositeRuleTriesAssignedThenUntriedThenAnyAddress) {
  const CompositeCase cases[] = {
      {"an assigned address comes before the file's",
       {entry("a", 1, 0), entry("b", 1, 2), entry("c", 1, 0)},
       1,
       0,
       {"b:80"},
       {"b:80"}},
      {"an earlier assignment counts as assigned",
       {entry("a", 1, 0), entry("b", 1, 1)},
       1,
       0,
       {"b:80"},
       {"b:80"}},
      {"both assigned ones are candidates",
       {entry("a", 1, 1), entry("b", 1, 2), entry("c", 1, 0)},
       1,
       0,
       {"a:80", "b:80"},
       {}},
      {"a tried assigned address gives way to an untried one",
       {entry("a", 1, 0), entry("b", 1, 2, true)},
       1,
       0,
       {"a:80"},
       {"a:80", "b:80"}},
      {"all tried: any one, and the marks stay as they were",
       {entry("a", 1, 0, true), entry("b", 1, 2, true)},
       1,
       0,
       {"a:80", "b:80"},
       {"a:80", "b:80"}},
      {"an unknown priority is only a last resort",
       {entry("a", 1, 3), entry("b", 1, 0, true)},
       1,
       0,
       {"a:80", "b:80"},
       {"b:80"}},
      {"entries of other kinds are not candidates",
       {entry("a", 3, 2), entry("b", 2, 2), entry("c", 1, 0)},
       1,
       0,
       {"c:80"},
       {"c:80"}},
      {"no entry of the kind", {entry("a", 3, 2)}, 1, 171034, {"kept:1"}, {}},
      {"every-kind is not a kind to choose from", {entry("a", 1, 2)}, 4, 171034, {"kept:1"}, {}},
  };
  for (const CompositeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyAddrMapClear(core_);
    for (const ProxyAddr& e : c.entries) {
      qvcore_add_proxy_addr(core_, address(e.host, e.port), e);
    }
    std::string host = "kept";
    int32_t port = 1;
    ASSERT_EQ(ProxyAddrMapCompositeSelect(core_, host, port, c.type), c.expectedResult);
    EXPECT_TRUE(c.allowed.count(address(host, port))) << address(host, port);
    if (c.tried.empty() && c.expectedResult == 0) {
      // A choice among several: exactly the one given out is marked.
      EXPECT_EQ(table()[address(host, port)].find("/tried") != std::string::npos, true);
      continue;
    }
    for (const auto& [key, description] : table()) {
      EXPECT_EQ(description.find("/tried") != std::string::npos, c.tried.count(key) == 1) << key;
    }
  }
}

// The fail-over of the login session on every connection failure, outside the sandbox: when
// every Connector was tried, clear the marks; then take the next one.
std::string failOver(QVCore* core, bool sandbox) {
  if (!sandbox) {
    bool allSelected = false;
    if (ProxyAddrMapGetSelectStat(core, 1, allSelected) != 0 || allSelected) {
      ProxyAddrMapSetSelect(core, 4);
    }
  }
  std::string host;
  int32_t port = 0;
  if (ProxyAddrMapCompositeSelect(core, host, port, 1) != 0) return "failed";
  return address(host, port);
}

TEST_F(AddressSelectionTest, FailOverTriesEachConnectorOnceBeforeClearingTheMarks) {
  add("c1", 8085, 1);
  add("c2", 8085, 1);
  add("c3", 8085, 1);
  add("f1", 8090, 3);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::set<std::string> given;
    for (int attempt = 0; attempt < 3; ++attempt) {
      clock_->advance(1);  // a new seed for each draw
      given.insert(failOver(core_, false));
    }
    EXPECT_EQ(given, (std::set<std::string>{"c1:8085", "c2:8085", "c3:8085"}));
    bool allSelected = false;
    ASSERT_EQ(ProxyAddrMapGetSelectStat(core_, 1, allSelected), 0);
    EXPECT_TRUE(allSelected);
  }
  EXPECT_EQ(table()["f1:8090"], "3/p0") << "a FileServer is never marked by Connector choices";
}

TEST_F(AddressSelectionTest, InTheSandboxTheMarksStayAndAnyConnectorIsGivenUnmarked) {
  add("c1", 8085, 1);
  add("c2", 8085, 1);
  std::set<std::string> given;
  for (int attempt = 0; attempt < 12; ++attempt) {
    clock_->advance(1);
    given.insert(failOver(core_, true));
  }
  EXPECT_EQ(given, (std::set<std::string>{"c1:8085", "c2:8085"}));
  EXPECT_EQ(table()["c1:8085"], "1/p0/tried");
  EXPECT_EQ(table()["c2:8085"], "1/p0/tried");
}

TEST_F(AddressSelectionTest, ThePriorityRuleTakesOnlyTheLastAssignedAddress) {
  std::string host;
  int32_t port = 0;
  add("b", 1, 1, 1);
  add("c", 1, 1, 1);
  EXPECT_EQ(ProxyAddrMapPrioritySelect(core_, host, port, 1), 171034);
  EXPECT_TRUE(traced("ProxyAddrMapPrioritySelect,not find,type=1"));
  add("z", 1, 1, 2);
  add("m", 1, 1, 2);
  add("a", 1, 3, 2);
  ASSERT_EQ(ProxyAddrMapPrioritySelect(core_, host, port, 1), 0);
  EXPECT_EQ(address(host, port), "m:1") << "the first in key order, of the kind asked for";
}

TEST_F(AddressSelectionTest, RandomChoicesCoverEveryEntryOfTheKindOnly) {
  add("c1", 1, 1);
  add("c2", 1, 1);
  add("f", 1, 3);
  std::set<std::string> given;
  for (int draw = 0; draw < 40; ++draw) {
    clock_->advance(1);
    std::string host;
    int32_t port = 0;
    ASSERT_EQ(ProxyAddrMapRandomSelect(core_, host, port, 1), 0);
    given.insert(address(host, port));
  }
  EXPECT_EQ(given, (std::set<std::string>{"c1:1", "c2:1"}));
  EXPECT_EQ(table()["c1:1"], "1/p0") << "random choices mark nothing";
}

TEST_F(AddressSelectionTest, EachAssignedAddressDemotesTheOneBefore) {
  add("old", 1, 1, 0);
  add("odd", 1, 1, 7);
  add("file", 1, 3, 2);
  qvcore_change_auth_ip(core_, "a", 8085, 1);
  qvcore_change_auth_ip(core_, "b", 8085, 1);
  const std::map<std::string, std::string> expected = {{"a:8085", "1/p1"},
                                                       {"b:8085", "1/p2"},
                                                       {"old:1", "1/p0"},
                                                       {"odd:1", "1/p0"},
                                                       {"file:1", "3/p2"}};
  EXPECT_EQ(table(), expected);
  EXPECT_EQ(connector(), ":0") << "a Connector waits for the login session";
}

TEST_F(AddressSelectionTest, AnAssignedFileServerOrLoadBalancerGoesToItsConsumerAtOnce) {
  qvcore_change_auth_ip(core_, "files", 8090, 3);
  qvcore_change_auth_ip(core_, "lvs", 8888, 2);
  const std::vector<std::string> expected = {"file:SetFileServerAddr(files,8090)",
                                             "file:SetFileServerAddr(files,8090)",
                                             "file:SetLoadBalancerAddr(lvs,8888)"};
  EXPECT_EQ(ServiceLog::entries(), expected);
  const auto calls = ClientRecorder::calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "24(\"files\",8090)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "23(\"lvs\",8888)"), calls.end());
}

TEST_F(AddressSelectionTest, AddressesTheCoreCannotUseChangeNothing) {
  core_->m_ServerAddrFileName = path("ServerAddr.xml");
  add("keep", 1, 1, 2);
  const auto before = table();
  struct Refused {
    const char* ip;
    int32_t port;
    int32_t type;
  };
  const Refused refused[] = {
      {nullptr, 8085, 1},    {"", 8085, 1},          {"10.0.0.1\r\nX", 8085, 1},
      {"a b", 8085, 3},      {"10.0.0.1", 65536, 1}, {"10.0.0.1", -1, 2},
      {"10.0.0.1", 8085, 0}, {"10.0.0.1", 8085, 4},
  };
  ServiceLog::clear();
  for (const Refused& r : refused) {
    qvcore_change_auth_ip(core_, r.ip, r.port, r.type);
    qvcore_chang_connetcted_tcp(core_, r.ip, r.port, 1, r.type);
  }
  EXPECT_EQ(table(), before);
  EXPECT_TRUE(ServiceLog::entries().empty());
  EXPECT_EQ(connector(), ":0");
  EXPECT_FALSE(exists(path("ServerAddr.xml"))) << "nothing changed, nothing written";
  EXPECT_FALSE(traced("\r\nX")) << "a server's text that could break a trace line stays out";
}

TEST_F(AddressSelectionTest, AMovedConnectorIsUsedAtOnceOrAtTheNextReconnect) {
  core_->m_ServerAddrFileName = path("ServerAddr.xml");
  linkEnabled = true;
  g_bAuthState = true;
  add("first", 8085, 1, 2);
  const std::string longHost(100, 'h');

  qvcore_chang_connetcted_tcp(core_, longHost.c_str(), 9000, 2, 1);
  EXPECT_EQ(core_->m_serviceManage->redirectHost(), longHost)
      << "a redirect keeps the whole host name";
  EXPECT_EQ(core_->m_serviceManage->redirectPort(), 9000);
  EXPECT_EQ(connector(), ":0");
  EXPECT_FALSE(traced("qvcore_reinit_network()"));

  qvcore_chang_connetcted_tcp(core_, "now", 9001, 1, 1);
  EXPECT_EQ(connector(), "now:9001");
  EXPECT_TRUE(traced("qvcore_reinit_network()"));
  EXPECT_EQ(table()["now:9001"], "1/p2");
  EXPECT_EQ(table()[longHost + ":9000"], "1/p1");
  EXPECT_EQ(table()["first:8085"], "1/p1") << "an earlier assignment stays one";
  EXPECT_NE(readFile(path("ServerAddr.xml")).find("<host>now</host>"), std::string::npos)
      << "the move is saved to the address file";
}

TEST_F(AddressSelectionTest, PoliciesHandEachKindToItsConsumerInOrder) {
  add("c", 8085, 1, 2);
  add("d", 8085, 1, 0);
  add("f", 8090, 3, 0);
  add("l", 8888, 2, 0);
  ClientRecorder::clear();
  EXPECT_EQ(qvcore_set_ServerArr_policy(core_, 1, 4), 171034) << "the LVS has no priority 2";
  EXPECT_EQ(connector(), "c:8085");
  const std::vector<std::string> byPriority = {
      "file:SetFileServerAddr(,0)", "file:SetLoadBalancerAddr(,0)", "file:SetFileServerAddr(,0)"};
  EXPECT_EQ(ServiceLog::entries(), byPriority);

  ServiceLog::clear();
  ClientRecorder::clear();
  EXPECT_EQ(qvcore_set_ServerArr_policy(core_, 0, 4), 0);
  const std::vector<std::string> atRandom = {"file:SetFileServerAddr(f,8090)",
                                             "file:SetLoadBalancerAddr(l,8888)",
                                             "file:SetFileServerAddr(f,8090)"};
  EXPECT_EQ(ServiceLog::entries(), atRandom);
  const std::vector<std::string> events = {"23(\"l\",8888)", "24(\"f\",8090)"};
  std::vector<std::string> seen;
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind("23(", 0) == 0 || call.rfind("24(", 0) == 0) seen.push_back(call);
  }
  EXPECT_EQ(seen, events);
  EXPECT_EQ(qvcore_set_ServerArr_policy(core_, 0, 9), 0);
}

TEST_F(AddressSelectionTest, AFailedServerIsReplacedByTheNextUntriedOne) {
  add("f1", 8090, 3);
  add("f2", 8090, 3);
  add("l1", 80, 2);
  EXPECT_EQ(qvcore_process_fileserver_state(core_, 5, 171252), 0);
  EXPECT_TRUE(ServiceLog::entries().empty()) << "only a failure to connect moves the client";

  std::set<std::string> given;
  for (int failure = 0; failure < 2; ++failure) {
    ServiceLog::clear();
    clock_->advance(1);
    ASSERT_EQ(qvcore_process_fileserver_state(core_, 5, 171251), 0);
    ASSERT_EQ(ServiceLog::entries().size(), 2u);
    given.insert(ServiceLog::entries().front());
  }
  EXPECT_EQ(given, (std::set<std::string>{"file:SetFileServerAddr(f1,8090)",
                                          "file:SetFileServerAddr(f2,8090)"}));

  EXPECT_EQ(qvcore_process_lvsserver_state(core_, nullptr, 0), 171030);
  ServiceLog::clear();
  EXPECT_EQ(qvcore_process_lvsserver_state(core_, "127.0.0.1", 0), 0);
  EXPECT_EQ(ServiceLog::entries(), std::vector<std::string>{"file:SetLoadBalancerAddr(l1,80)"});
  EXPECT_EQ(table()["l1:80"], "2/p0/tried");
}

TEST_F(AddressSelectionTest, ErasingAVersionKeepsTheOthers) {
  add("a", 1, 1, 0, false, 4);
  add("b", 1, 3, 0, false, 5);
  add("c", 1, 2, 0, false, 4);
  EXPECT_EQ(ProxyAddrMapEraseByVersion(core_, 4), 0);
  EXPECT_EQ(table(), (std::map<std::string, std::string>{{"b:1", "3/p0/v5"}}));
}

}  // namespace
