/*
 * Exercises uploads: chunks and progress, resuming, arguments refused at the call, failures that a
 * job reports later, and jobs that run side by side or wait their turn. The fixture's upload()
 * starts a job and waitReports(n) returns the reports gathered so far. Tests that need raw request
 * bytes, a scripted answer or silence point the client at a RawHttpPeer before they upload; others
 * use server_. With a silent peer the order matters: await the connections, hang up, then wait for
 * the reports.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/MD5.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/servicecore/source/http/file_client_fixture.h"

namespace {

// The routing data the server receives, decoded.
std::string decodeBase64(const std::string& text) {
  // A character's position is its six-bit value, from 0 for A to 63 for the slash, so the order
  // must not change.
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  int value = 0;
  for (char c : text) {
    const std::size_t at = kAlphabet.find(c);
    // Padding ends the decoding, and so would any other character outside the alphabet; leftover
    // bits are dropped.
    if (at == std::string::npos) break;
    value = (value << 6) | static_cast<int>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST_F(FileClientTest, UploadGoesInChunksWithProgressAndSignedRoutingData) {
  const std::string path = makeFile("clip.jpg", 25000);
  uint32_t no = 0;
  ASSERT_EQ(upload(no, path, 4), 0);
  // The call replaces the zero with a number before it returns. The same number appears in msgId
  // below, as link7|1001.
  EXPECT_EQ(no, 1001U);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].entry, "upload");
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_EQ(reports[0].offset, 25000);  // the server's "offset"
  EXPECT_STREQ(reports[0].job.localFile, path.c_str());

  std::vector<uint32_t> done;
  for (const FileProgress& step : progress()) {
    EXPECT_EQ(step.total, 25000U);
    done.push_back(step.done);
  }
  // Progress is cumulative and moves in chunks of 10240 bytes; the last chunk holds the remaining
  // 4520.
  EXPECT_EQ(done, (std::vector<uint32_t>{10240, 20480, 25000}));
  EXPECT_TRUE(server_->attachment("tok-1") == readFile(path));

  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1U);
  const auto& request = requests[0];
  // The signature is the MD5 of corp7 and secret7 joined with no separator.
  EXPECT_EQ(request.query.at("sig"), MD5HexString("corp7secret7", true));
  EXPECT_EQ(request.query.at("type"), "1");
  EXPECT_EQ(request.header("Connection"), "keep-alive");
  EXPECT_EQ(request.header("Range"), "");
  // Compared character by character, including the single quotes and the lone blank before
  // deviceType. The file name is clip.bin although the local file is clip.jpg, so it does not come
  // from the path.
  EXPECT_EQ(decodeBase64(request.header("zqk_params")),
            "{ 'msgType':'4','msgSender':'alice','msgReceiver':'bob','msgDomain':'head|nick|1',"
            "'msgFileName':'clip.bin','appId':'app9','deviceNo':'dev-1', 'deviceType':'1',"
            "'msgId':'link7|1001','anonymity':'0','softVersion':'5.2.0','pixels':'640x480',"
            "'rotate':'90'}");
}

// The resumed upload's Range text is not HTTP's own, so a raw peer stands for the server.
TEST_F(FileClientTest, ResumedUploadSendsTheRestWithItsRange) {
  const std::string whole = makeFile("whole.bin", 10000);
  const std::string answer = R"({"statusCode":"000000","offset":"10000"})";
  // The length is computed from the answer, so the text can be edited without the two drifting
  // apart.
  RawHttpPeer peer("HTTP/1.1 200 OK\r\nContent-Length:" + std::to_string(answer.size()) +
                   "\r\n\r\n" + answer);
  client_->SetFileServerAddr("127.0.0.1", peer.port());
  uint32_t no = 0;
  ASSERT_EQ(upload(no, whole, 4, 4000), 0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_EQ(reports[0].offset, 10000);

  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1U);
  const std::string& request = requests[0];
  // The range ends with the file size, 10000, where HTTP would name the last byte, 9999. The
  // length header counts just the 6000 bytes that are sent.
  EXPECT_NE(request.find("\r\nRange:bytes=4000-10000/10000\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nContent-Length:6000\r\n"), std::string::npos);
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  // Putting the skipped 4000 bytes in front of the received body must give the original file,
  // which proves that sending began at the right byte.
  EXPECT_TRUE(readFile(whole).substr(0, 4000) + body == readFile(whole));
  const auto steps = progress();
  // The 6000 bytes fit into one chunk, hence one step. It reads 10000 because progress counts from
  // the start of the file, not from the resume point.
  ASSERT_EQ(steps.size(), 1U);
  EXPECT_EQ(steps[0].done, 10000U);
  EXPECT_EQ(steps[0].total, 10000U);
}

TEST_F(FileClientTest, UploadFromTheEndOfTheFileEndsWithoutConnecting) {
  const std::string path = makeFile("whole.bin", 10000);
  uint32_t no = 0;
  // The offset equals the file size, so nothing is left to send. The call accepts it, and the job
  // ends with the error once it has started.
  ASSERT_EQ(upload(no, path, 4, 10000), 0);
  EXPECT_EQ(waitReports(1).at(0).result, kErrFileOffsetBeyondEnd);
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(FileClientTest, UploadArgumentsThatAreRefusedStartNothing) {
  const std::string path = makeFile("a.bin", 10);
  // Must outlive the table below, as one row keeps a pointer into this string.
  const std::string longName(300, 'x');
  // Kinds 0 and 4 are refused with otherwise usable values. The remaining rows use kind 1 and fail
  // on an empty link id, a null one or a name of 300 characters.
  struct Case {
    int32_t kind;
    const char* linkId;
    const char* fileName;
  } cases[] = {{0, "link", "a"}, {4, "link", "a"}, {1, "", "a"}, {1, nullptr, "a"},
               {1, "link", longName.c_str()}};
  for (const Case& c : cases) {
    uint32_t no = 0;
    EXPECT_EQ(client_->AsynUploadFile(&no, nullptr, "tok", "corp7", "secret7", path.c_str(),
                                      c.fileName, "bob", nullptr, 4, 0, c.kind, c.linkId, false,
                                      nullptr, 0),
              kErrFileBadArgument);
    // A refused call hands out no number.
    EXPECT_EQ(no, 0U);
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(FileClientTest, AFullUrlWithoutPortIsRefusedBeforeConnecting) {
  const std::string path = makeFile("a.bin", 10);
  uint32_t no = 0;
  // No default port steps in for a full URL, and the error comes with the report, not from the
  // call.
  ASSERT_EQ(upload(no, path, 4, 0, "tok", "http://127.0.0.1/upload"), 0);
  EXPECT_EQ(waitReports(1).at(0).result, kErrFileBadArgument);
}

TEST_F(FileClientTest, AFullUrlCarriesItsOwnHostAndPort) {
  const std::string path = makeFile("a.bin", 100);
  client_->SetFileServerAddr("127.0.0.1", 1);  // the URL's server, not this one, is used
  uint32_t no = 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(server_->port()) +
                          "/2015-03-26/Corp/corp7/Upload/Attach";
  ASSERT_EQ(upload(no, path, 6, 0, "tok-url", url.c_str()), 0);
  EXPECT_EQ(waitReports(1).at(0).result, 0);
  EXPECT_TRUE(server_->attachment("tok-url") == readFile(path));
}

TEST_F(FileClientTest, ANumberStillRunningIsNotReused) {
  RawHttpPeer silent("", /*hang=*/true);
  client_->SetFileServerAddr("127.0.0.1", silent.port());
  const std::string path = makeFile("a.bin", 10);
  // A nonzero number is kept as the job's own, so the second upload collides with the first while
  // the peer's silence keeps that one running.
  uint32_t no = 77;
  ASSERT_EQ(upload(no, path, 4), 0);
  EXPECT_EQ(no, 77U);
  EXPECT_EQ(upload(no, path, 4), kErrFileJobExists);
  // A server that hangs up without an answer ends the job.
  ASSERT_TRUE(silent.awaitConnections(1));
  silent.hangUp();
  EXPECT_EQ(waitReports(1).at(0).result, kErrFileHttpStatus);
}

TEST_F(FileClientTest, UploadAnswersGiveTheirResult) {
  // Both spellings of the status member are read, and its digits become the result: "000000" gives
  // 0 and "112233" gives 112233.
  struct Case {
    std::string body;
    int32_t result;
  } cases[] = {
      {R"({"statusCode":"000000"})", 0},
      {R"({"StatusCode":"112233"})", 112233},
      {"{}", kErrFileAnswerNotJson},  // says nothing of the upload: no success
      {"not json", kErrFileAnswerNotJson},
  };
  const std::string path = makeFile("a.bin", 0);  // a head alone, answered at once
  std::size_t count = 0;
  for (const Case& c : cases) {
    RawHttpPeer peer("HTTP/1.1 200 OK\r\nContent-Length:" + std::to_string(c.body.size()) +
                     "\r\n\r\n" + c.body);
    client_->SetFileServerAddr("127.0.0.1", peer.port());
    uint32_t no = 0;
    ASSERT_EQ(upload(no, path, 4), 0);
    EXPECT_EQ(waitReports(++count).back().result, c.result) << c.body;
  }
  // The HTTP status takes precedence over the body: the same {} under status 200 gives
  // kErrFileAnswerNotJson in the table above.
  RawHttpPeer refusing("HTTP/1.1 500 Internal Server Error\r\nContent-Length:2\r\n\r\n{}");
  client_->SetFileServerAddr("127.0.0.1", refusing.port());
  uint32_t no = 0;
  ASSERT_EQ(upload(no, path, 4), 0);
  EXPECT_EQ(waitReports(++count).back().result, kErrFileHttpStatus);
}

TEST_F(FileClientTest, AMissingFileAndAMissingServerAreReported) {
  uint32_t no = 0;
  ASSERT_EQ(upload(no, pathOf("absent.bin"), 4), 0);
  EXPECT_EQ(waitReports(1).at(0).result, kErrFileOpen);
  const std::string path = makeFile("a.bin", 10);
  // No server can be reached on port 0, so connecting fails.
  client_->SetFileServerAddr("127.0.0.1", 0);
  no = 0;
  ASSERT_EQ(upload(no, path, 4), 0);
  EXPECT_EQ(waitReports(2).at(1).result, kErrFileConnect);
}

TEST_F(FileClientTest, VoiceClipsGoOneAtATimeWhileImagesRunAtOnce) {
  RawHttpPeer slow("", /*hang=*/true);
  client_->SetFileServerAddr("127.0.0.1", slow.port());
  const std::string path = makeFile("a.bin", 10);
  uint32_t voice1 = 0, voice2 = 0, image = 0;
  // The third argument decides who waits: the two uploads of type 2 share one turn, while type 4
  // starts regardless of them.
  ASSERT_EQ(upload(voice1, path, 2), 0);
  ASSERT_EQ(upload(voice2, path, 2), 0);
  ASSERT_EQ(upload(image, path, 4), 0);
  // The image and the first clip are connected while the second clip waits its turn: a short
  // real moment for it to come too early.
  ASSERT_TRUE(slow.awaitConnections(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(slow.connections(), 2);
  // Once they have ended, the second clip has its turn.
  slow.hangUp();
  // These are the image and the first clip, both ended by the hang-up. The second clip can then
  // open the third connection, which needs a hang-up of its own.
  ASSERT_EQ(waitReports(2).size(), 2U);
  ASSERT_TRUE(slow.awaitConnections(3));
  slow.hangUp();
  const auto reports = waitReports(3);
  ASSERT_EQ(reports.size(), 3U);
  EXPECT_EQ(slow.connections(), 3);
  // The clips take their turns in the order their threads arrive, so either may wait; the one
  // that waited ends last, after the image.
  const uint32_t last = reports.back().clientNo;
  EXPECT_TRUE(last == voice1 || last == voice2) << last;
}

TEST_F(FileClientTest, ManyConcurrentUploadsEachEndOnce) {
  const std::string path = makeFile("small.bin", 300);
  constexpr int kUploads = 200;
  for (int i = 0; i < kUploads; ++i) {
    // Reset for each upload so that the client picks a new number each time.
    uint32_t no = 0;
    const std::string token = "t" + std::to_string(i);
    ASSERT_EQ(upload(no, path, 6, 0, token.c_str()), 0);
  }
  const auto reports = waitReports(kUploads);
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(kUploads));
  std::set<uint32_t> numbers;
  for (const FileReport& report : reports) {
    EXPECT_EQ(report.result, 0);
    numbers.insert(report.clientNo);
  }
  // A repeated number would make the set smaller than the list of reports, so equal sizes mean
  // that no job reported twice.
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kUploads));
}

TEST_F(FileClientTest, DestroyingTheClientStopsAndJoinsRunningJobs) {
  RawHttpPeer silent("", /*hang=*/true);
  client_->SetFileServerAddr("127.0.0.1", silent.port());
  const std::string path = makeFile("a.bin", 10);
  for (int i = 0; i < 5; ++i) {
    uint32_t no = 0;
    // Even turns are images and odd ones voice clips, which makes three images and two clips. One
    // clip is still waiting its turn, so four connections are awaited, not five.
    ASSERT_EQ(upload(no, path, i % 2 ? 2 : 4), 0);
  }
  ASSERT_TRUE(silent.awaitConnections(4)) << "the three images and the first clip wait for their answers";
  const auto started = std::chrono::steady_clock::now();
  // Has to end both the jobs waiting for an answer and the clip that has not connected yet.
  client_.reset();
  // Well within the idle limit, which the jobs would otherwise wait out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kFileClientIdleLimitMs / 2));
  // The reports belong to the fixture and can be read after the client is gone. The clip that was
  // still waiting its turn reports too, which makes five.
  EXPECT_EQ(waitReports(5).size(), 5U);
}

}  // namespace
