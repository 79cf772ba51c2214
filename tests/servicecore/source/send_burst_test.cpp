// A burst of sends that the service cuts off in the middle: every send still ends with exactly
// one result, and every one reported delivered was delivered.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_link.h"
#include "tests/servicecore/source/loopback_session_fixture.h"

namespace {

constexpr int kSends = 1000;
constexpr int kBatch = 200;          // well inside the request-rate guard's 301 a minute
constexpr std::size_t kCutAt = 500;  // the service hangs up when this message arrives

// Every send result (client slot 12) so far: client number -> reasons, in order.
std::map<uint32_t, std::vector<int32_t>> sendResults() {
  std::map<uint32_t, std::vector<int32_t>> results;
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind("12(", 0) != 0) continue;
    const std::size_t comma = call.find(',');
    const auto clientNo = static_cast<uint32_t>(std::stoul(call.substr(3, comma - 3)));
    results[clientNo].push_back(std::stoi(call.substr(comma + 1)));
  }
  return results;
}

bool allAnswered(const std::vector<uint32_t>& sent) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto results = sendResults();
    bool all = true;
    for (const uint32_t clientNo : sent) all = all && results.count(clientNo) > 0;
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool nothingPending() {
  return eventually([] {
    std::size_t logins = 0;
    return qvcore_service_manage()->CountPendingRequests(20, logins) == 0;
  });
}

TEST_F(LoopbackSessionTest, EverySendOfABurstCutInTheMiddleEndsWithExactlyOneResult) {
  loggedIn();
  comm_->dropLinkAtMessage(kCutAt);
  std::vector<uint32_t> sent;
  std::map<uint32_t, std::string> texts;
  for (int first = 0; first < kSends; first += kBatch) {
    std::vector<uint32_t> batch;
    for (int i = first; i < first + kBatch; ++i) {
      const std::string text = "burst " + std::to_string(i);
      const uint32_t clientNo = send(text);
      batch.push_back(clientNo);
      texts[clientNo] = text;
    }
    ASSERT_TRUE(allAnswered(batch)) << "sends from " << first << " got no result";
    sent.insert(sent.end(), batch.begin(), batch.end());
    // Every send of a batch cut off ends before the relogin's answer comes: the clock waits for
    // it, or the jump would time the relogin out.
    ASSERT_TRUE(nothingPending());
    clock_->advance(61);  // the rate guard's next minute
  }

  const auto results = sendResults();
  std::set<std::string> delivered;
  for (const loopback::StoredMessage& message : comm_->mailbox(kPeer)) {
    EXPECT_TRUE(delivered.insert(message.content).second) << "kept twice: " << message.content;
  }
  std::map<int32_t, int> byReason;
  for (const uint32_t clientNo : sent) {
    const std::vector<int32_t>& reasons = results.at(clientNo);
    ASSERT_EQ(reasons.size(), 1u) << "send " << clientNo << " got " << reasons.size()
                                  << " results, first " << reasons[0] << ", then "
                                  << reasons.back();
    ++byReason[reasons[0]];
    if (reasons[0] == 200) {
      EXPECT_TRUE(delivered.count(texts[clientNo])) << "reported delivered, never kept";
    } else {
      const bool local = reasons[0] == kErrSendFailed || reasons[0] == kErrNotSent ||
                         reasons[0] == kErrCancelledByLogin;
      EXPECT_TRUE(local) << "send " << clientNo << " ended with " << reasons[0];
    }
  }
  EXPECT_EQ(results.size(), sent.size()) << "no result for a number that was not sent";
  EXPECT_GE(byReason[200], static_cast<int>(kCutAt) - 1)
      << "everything before the cut went through";
  EXPECT_GT(byReason[kErrCancelledByLogin], 0) << "the cut message ended with the relogin";
  EXPECT_EQ(comm_->logins().size(), 2u) << "one relogin brought the link back";
  EXPECT_EQ(KRTClient::core()->m_authState, kAuthAuthenticated);
}

}  // namespace
