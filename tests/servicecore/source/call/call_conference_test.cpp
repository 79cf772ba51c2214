#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/engine/interface/engine_factory.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/engine/voice/environment.h"
#include "media/testing/free_ports.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

std::mutex g_conferenceLock;
std::vector<std::string> g_conferenceReports;
mediaengine::VideoEngineImpl* g_conferenceVideoEngine = nullptr;

std::vector<std::string> ConferenceReports() {
  std::lock_guard guard(g_conferenceLock);
  return g_conferenceReports;
}

// Woken by every report. The bound only matters when a report never comes: a loaded machine
// may take seconds to pass an answer through the engine's and the report's threads.
std::condition_variable g_conferenceReported;
constexpr auto kConferenceReportBound = std::chrono::seconds(20);

// The first local port the machine hands a member-video channel (after its 9080).
constexpr int kFirstConferenceLocalPort = 9082;

bool WaitForConferenceReport() {
  std::unique_lock guard(g_conferenceLock);
  return g_conferenceReported.wait_for(guard, kConferenceReportBound, [] { return !g_conferenceReports.empty(); });
}

// Engine threads may print while the test reads, so the lines have a lock of their own.
std::mutex g_conferenceTraceLock;
std::vector<std::string> g_conferenceTraceLines;

void CatchConferenceTrace(int, const char* line) {
  std::lock_guard guard(g_conferenceTraceLock);
  g_conferenceTraceLines.emplace_back(line);
}

// A plain UDP socket on 127.0.0.1 that plays the conference media server.
class ConferenceServerSocket {
 public:
  ConferenceServerSocket() = default;
  ~ConferenceServerSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool bindTo(int port) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // The next datagram within 2 s ("" when none came); remembers where it came from.
  std::string receive(int timeoutMs = 2000) {
    pollfd wait{fd_, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) <= 0) return "";
    char buffer[2048];
    socklen_t length = sizeof from_;
    const ssize_t got =
        recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from_), &length);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
  }
  // An answer behind 12 bytes where an RTP header would be, to the last sender.
  void answer(const std::string& text) {
    std::string datagram(12, '\0');
    datagram += text;
    sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from_),
           sizeof from_);
  }

 private:
  int fd_ = -1;
  sockaddr_in from_{};
};

// The call state machine over the real voice and video engines, a plain UDP socket as the
// conference server on an even port and the next one.
class ConferenceMemberVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard guard(g_conferenceLock);
      g_conferenceReports.clear();
    }
    clock_ = std::make_shared<foundation::VirtualClock>(1456797600.0);
    foundation::setClock(clock_);
    mediaengine::Environment environment;
    environment.bindAddress = "127.0.0.1";
    auto view = view_;
    environment.renderer = [view](int, void* window) -> std::shared_ptr<mediaengine::VideoRenderSink> {
      return window == view.get() ? view : nullptr;
    };
    mediaengine::setEnvironment(environment);
    mediaengine::setEngineFactory({mediaengine::createVoiceEngine, [] {
                                     auto* engine = new mediaengine::VideoEngineImpl;
                                     g_conferenceVideoEngine = engine;
                                     return static_cast<mediaengine::VideoEngine*>(engine);
                                   }});
    core_ = std::make_unique<QVCore>(QVCoreServices{});
    core_->m_callbacks.onRequestConferenceMemberVideo = [](QVCore*, const char* conference,
                                                           const char* member, int32_t reason) {
      std::lock_guard guard(g_conferenceLock);
      g_conferenceReports.push_back(std::string(conference) + " " + member + " " +
                                    std::to_string(reason));
      g_conferenceReported.notify_all();
    };
    machine_ = std::make_unique<QVCallStateMachine>(core_.get());
    machine_->PrepareCallStateMachine();
    port_ = freeEvenPortPair();
    ASSERT_TRUE(rtpServer_.bindTo(port_));
    ASSERT_TRUE(rtcpServer_.bindTo(port_ + 1));
  }
  void TearDown() override {
    machine_.reset();
    core_.reset();
    mediaengine::setEngineFactory({});
    mediaengine::setEnvironment({});
    g_conferenceVideoEngine = nullptr;
    clock_->shutdown();
    foundation::setClock(nullptr);
  }
  void Configure() {
    machine_->setSelfSipNo("8001");
    ASSERT_EQ(machine_->setVideoConferenceAddr("127.0.0.1"), 0);
    ASSERT_EQ(machine_->setVideoConferenceLocalNamePrefix("vz_"), 0);
  }
  static std::string Request(const char* password, char type) {
    return std::string("marisovelayt[client_id:vz_8001,conf_id:c100,member_id:8002,conf_pass:") +
           password + ",req_type:" + type + "]";
  }
  // Requests member 8002 of conference c100 and checks both request texts.
  void RequestMember(const char* password = nullptr) {
    ASSERT_EQ(machine_->requestMemberVideo("c100", password, "8002", view_.get(), port_), 0);
    EXPECT_EQ(rtpServer_.receive(), Request(password ? password : "", '1'));
    EXPECT_EQ(rtcpServer_.receive(), Request(password ? password : "", '3'));
  }
  static unsigned int ReceivedRtpPackets() {
    unsigned int bytesSent = 0, packetsSent = 0, bytesReceived = 0, packetsReceived = 0;
    for (int channel = 0; channel < 4; ++channel)
      if (g_conferenceVideoEngine->GetRTPStatistics(channel, bytesSent, packetsSent, bytesReceived,
                                                    packetsReceived) == 0)
        return packetsReceived;
    return 99;
  }

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::shared_ptr<mediaengine::RecordingRenderer> view_ =
      std::make_shared<mediaengine::RecordingRenderer>();
  std::unique_ptr<QVCore> core_;
  std::unique_ptr<QVCallStateMachine> machine_;
  ConferenceServerSocket rtpServer_, rtcpServer_;
  int port_ = 0;
};

TEST_F(ConferenceMemberVideoTest, ArgumentsAreCheckedInOrder) {
  int window = 0;
  EXPECT_EQ(machine_->requestMemberVideo("c100", "", nullptr, &window, port_), -1);
  EXPECT_EQ(machine_->requestMemberVideo("c100", "", "8002", nullptr, port_), -2);
  EXPECT_EQ(machine_->requestMemberVideo(nullptr, "", "8002", &window, port_), -3);
  EXPECT_EQ(machine_->requestMemberVideo("c100", "", "8002", &window, port_), -5);
  machine_->setSelfSipNo("8001");
  EXPECT_EQ(machine_->requestMemberVideo("c100", "", "8002", &window, port_), -6);
  EXPECT_EQ(machine_->setVideoConferenceAddr(nullptr), 171500);
  EXPECT_EQ(machine_->setVideoConferenceLocalNamePrefix(nullptr), 171500);
  ASSERT_EQ(machine_->setVideoConferenceAddr("127.0.0.1"), 0);
  EXPECT_EQ(machine_->stopMemberVideo("c100", "", "8002"), -7) << "never requested";
  EXPECT_EQ(machine_->requestMemberVideo("c100", std::string(120, 'p').c_str(), "8002", &window,
                                         port_),
            -8)
      << "a password longer than its field is refused";
  EXPECT_EQ(machine_->releaseVideoConference(), 0);
}

TEST_F(ConferenceMemberVideoTest, AnswerStartsRenderingAndStopSendsTheCancel) {
  Configure();
  RequestMember();
  rtpServer_.answer("[result:0,conf_id:c1");  // cut short: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(ConferenceReports().empty());
  rtpServer_.answer("[result:0,conf_id:c100,member_id:8002,pt:96]");
  ASSERT_TRUE(WaitForConferenceReport());
  EXPECT_EQ(ConferenceReports(), std::vector<std::string>{"c100 8002 0"});
  EXPECT_EQ(ReceivedRtpPackets(), 0u) << "answers are no RTP";
  machine_->SweepConferenceMemberVideo();
  EXPECT_EQ(ConferenceReports().size(), 1u) << "a rendered member stays";

  ASSERT_EQ(machine_->stopMemberVideo("c100", nullptr, "8002"), 0);
  EXPECT_EQ(rtpServer_.receive(), Request("", '0'));
  EXPECT_EQ(machine_->stopMemberVideo("c100", nullptr, "8002"), -7);
}

TEST_F(ConferenceMemberVideoTest, RefusalIsReportedByTheAnswerAndAgainByTheSweep) {
  Configure();
  RequestMember("secret");
  rtpServer_.answer("[result:5,pt:96]");
  ASSERT_TRUE(WaitForConferenceReport());
  machine_->SweepConferenceMemberVideo();
  EXPECT_EQ(ConferenceReports(), (std::vector<std::string>{"c100 8002 5", "c100 8002 5"}));
  EXPECT_EQ(machine_->stopMemberVideo("c100", "secret", "8002"), -7) << "removed";
}

TEST_F(ConferenceMemberVideoTest, TheTraceNeverCarriesTheConferencePassword) {
  const char* password = "pw-4711";
  {
    std::lock_guard guard(g_conferenceTraceLock);
    g_conferenceTraceLines.clear();  // a repeat in the same process starts afresh
  }
  qv_trace_set_line_callback(CatchConferenceTrace);
  qv_trace_configure(true, nullptr, 0, nullptr, nullptr, 0, 0);
  Configure();
  RequestMember(password);
  ASSERT_EQ(machine_->stopMemberVideo("c100", password, "8002"), 0);
  EXPECT_EQ(rtpServer_.receive(), Request(password, '0')) << "the server still gets it";
  qv_trace_configure(false, nullptr, 0, nullptr, nullptr, 0, 0);
  qv_trace_set_line_callback(nullptr);

  std::lock_guard guard(g_conferenceTraceLock);
  int masked = 0;
  for (const std::string& line : g_conferenceTraceLines) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    masked += line.find("confPasswd=******") != std::string::npos;
  }
  EXPECT_EQ(masked, 2) << "the request and the stop are traced, the password masked";
}

// The machine's local ports are the same in every process: another program (a test running
// beside this one) may hold the first. The member's channel then takes the next pair, so the
// server's answer comes back to a socket that reads it.
TEST_F(ConferenceMemberVideoTest, AnswerArrivesWhenTheFirstLocalPortIsTaken) {
  ConferenceServerSocket takenRtp, takenRtcp;
  takenRtp.bindTo(kFirstConferenceLocalPort);  // may already be held elsewhere: as good
  takenRtcp.bindTo(kFirstConferenceLocalPort + 1);
  Configure();
  RequestMember();
  rtpServer_.answer("[result:0,pt:96]");
  ASSERT_TRUE(WaitForConferenceReport());
  EXPECT_EQ(ConferenceReports(), std::vector<std::string>{"c100 8002 0"});
  EXPECT_EQ(machine_->releaseVideoConference(), 0);
}

TEST_F(ConferenceMemberVideoTest, RequestWithoutAnswerIsRemovedAfterFiveSeconds) {
  Configure();
  RequestMember();
  int otherWindow = 0;
  // A second request for the same member reuses its channel and sends again.
  ASSERT_EQ(machine_->requestMemberVideo("c100", nullptr, "8002", &otherWindow, port_), 0);
  EXPECT_EQ(rtpServer_.receive(), Request("", '1'));
  clock_->advance(5.0);
  machine_->SweepConferenceMemberVideo();
  EXPECT_TRUE(ConferenceReports().empty());
  clock_->advance(1.0);
  machine_->SweepConferenceMemberVideo();
  EXPECT_EQ(ConferenceReports(), std::vector<std::string>{"c100 8002 -1"});
  EXPECT_EQ(machine_->releaseVideoConference(), 0);
}

}  // namespace
