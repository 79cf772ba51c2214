/*
 * Runs the file client's jobs against loopback servers and checks what each job reports when it
 * ends. A test starts a job through client_, where a zero return means accepted, then calls
 * waitReports(n) and looks at the written file, the recorded progress or the requests the server
 * saw. Reports add up within a test, so a later wait asks for a higher count and reads the last
 * entry. The speed result upload is different: it returns its result directly. The URL and
 * escaping helpers are tested without a client.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "servicecore/source/MD5.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/servicecore/source/http/file_client_fixture.h"

namespace {

// Every header passed in must bring its own line end, because what is appended here is just the
// blank line that closes the head. An empty argument gives a status line followed directly by that
// blank line.
std::string okHead(const std::string& extra) { return "HTTP/1.1 200 OK\r\n" + extra + "\r\n"; }

TEST_F(FileClientTest, DownloadWritesTheFileWithProgress) {
  const std::string content = readFile(makeFile("source.bin", 30000));
  server_->putFile("/files/a.bin", content);
  uint32_t no = 0;
  const std::string target = pathOf("a.bin");
  ASSERT_EQ(client_->AsynDownloadFile(&no, "/files/a.bin", "uuid", target.c_str(), 0, 4), 0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].entry, "download");
  EXPECT_EQ(reports[0].result, 0);
  // The offset is the position reached in the file, not the number of bytes received; the resumed
  // download below also ends at 30000 although it fetches 18000.
  EXPECT_EQ(reports[0].offset, 30000);
  EXPECT_TRUE(readFile(target) == content);
  const auto steps = progress();
  // Has to stop the test when it fails, since back() on an empty vector is undefined.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().done, 30000U);
  EXPECT_EQ(steps.back().total, 30000U);
}

TEST_F(FileClientTest, DownloadResumesFromWhatTheFileHolds) {
  const std::string content = readFile(makeFile("source.bin", 30000));
  server_->putFile("/files/a.bin", content);
  const std::string target = pathOf("a.bin");
  {
    // Puts the first 12000 bytes on disk, the same number that is passed as the start offset
    // below. The file must be closed before the job starts, or buffered bytes might not be there
    // yet.
    std::FILE* file = std::fopen(target.c_str(), "wb");
    std::fwrite(content.data(), 1, 12000, file);
    std::fclose(file);
  }
  uint32_t no = 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(server_->port()) + "/files/a.bin";
  ASSERT_EQ(client_->AsynDownloadFile(&no, url.c_str(), "uuid", target.c_str(), 12000, 4), 0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_EQ(reports[0].offset, 30000);
  // Comparing the whole file shows a gap or an overlap at byte 12000, which the offset alone would
  // not.
  EXPECT_TRUE(readFile(target) == content);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1U);
  // The range is open ended and counts from zero, so 12000 names the first byte that the local
  // file lacks.
  EXPECT_EQ(requests[0].header("Range"), "bytes=12000-");
}

TEST_F(FileClientTest, DownloadAnswersThatAreNoFile) {
  // The idle limit of a peer that falls silent after answering: its answer must come within it,
  // however starved the peer's thread (so not the short limit), and the job waits it out.
  constexpr int32_t kSilenceAfterAnswerMs = 3000;
  // One raw answer and the result it must lead to. With hang set, the peer keeps the connection
  // open after sending, so the job ends by its idle limit instead of by a close.
  struct Case {
    std::string answer;
    bool hang;
    int32_t result;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Length:0\r\n\r\n", false, 404},
      {okHead("Connection:close\r\n") + "body without a length", false, kErrFileNoContentLength},
      {okHead("Content-Length:100\r\n") + "only part", false, kErrFileNoData},
      {okHead("Content-Length:100\r\n") + "only part", true, kErrFileNoData},  // then silence
      {"", true, kErrFileNoHead},
      {"HTTP/1.1 0 OK\r\nContent-Length:0\r\n\r\n", false, kErrFileNoHead},  // no status: no success
      {okHead("Content-Length:-5\r\n") + "x", false, kErrFileNoContentLength},
      {"HTTP/1.1 200 OK\r\n" + std::string(11000, 'x'), false, kErrFileHeadTooLong},
      {okHead("Content-Length:10\r\nContent-Range: bytes 5-14/15\r\n") + "0123456789", false,
       kErrFileRangeAhead},
  };
  // Counts the rows so far: it names a separate target for each row and tells waitReports how many
  // reports to expect, as those of earlier rows remain.
  std::size_t count = 0;
  for (const Case& c : cases) {
    // A row that closes gets the normal limit. A row that hangs without sending anything can use
    // the short one, as there is no answer to miss. A row that hangs after a partial answer gets
    // 3000.
    makeClient(!c.hang ? kFileClientIdleLimitMs : c.answer.empty() ? kIdleLimitMs : kSilenceAfterAnswerMs);
    // Lives for one row, and the wait at the end of the row keeps it alive until its job has
    // reported.
    RawHttpPeer peer(c.answer, c.hang);
    uint32_t no = 0;
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/files/x";
    const std::string target = pathOf("x" + std::to_string(count));
    ASSERT_EQ(client_->AsynDownloadFile(&no, url.c_str(), nullptr, target.c_str(), 0, 4), 0);
    // The failure message is cut to 40 characters because one of the answers carries 11000 filler
    // bytes.
    EXPECT_EQ(waitReports(++count).back().result, c.result) << c.answer.substr(0, 40);
  }
}

TEST_F(FileClientTest, ServerAddressFileOfAKnownVersionIsWrittenSigned) {
  const std::string xml = "<ServerAddr version=\"7\"><Connector/></ServerAddr>";
  server_->setAddressFile(7, xml);
  uint32_t no = 0;
  const std::string target = pathOf("servers.xml.tmp");
  // The null URL leaves the choice of server to the client. The closing arguments 7, 1, 5 are
  // version, type and an extra value: the first two appear in the request body, and the version
  // and extra value return with the report.
  ASSERT_EQ(client_->AsynDownloadServerAddrFile(&no, nullptr, LoopbackFileServer::kCompanyPassword,
                                                LoopbackFileServer::kCompanyId, target.c_str(), 0,
                                                7, 1, 5),
            0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].entry, "serverFile");
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_EQ(reports[0].offset, static_cast<int32_t>(xml.size()));
  EXPECT_EQ(reports[0].job.version, 7U);
  EXPECT_EQ(reports[0].job.extra, 5);
  EXPECT_EQ(readFile(target), xml);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].body, "{ 'type':'1','version':'7'}");
  EXPECT_EQ(requests[0].header("Authorization").size(), 14U);
}

TEST_F(FileClientTest, ServerAddressFileRefusedOrMalformed) {
  uint32_t no = 0;
  const std::string target = pathOf("servers.xml.tmp");
  // Version 8 was not set on the server in this test. The call still returns 0, and the refusal
  // arrives as the job's result.
  ASSERT_EQ(client_->AsynDownloadServerAddrFile(&no, nullptr, LoopbackFileServer::kCompanyPassword,
                                                LoopbackFileServer::kCompanyId, target.c_str(), 0,
                                                8, 1, 0),
            0);
  EXPECT_EQ(waitReports(1).back().result, 100001);
  EXPECT_EQ(readFile(target), "");

  // The head comes to 1145 bytes, which this job already finds too long. The two body bytes match
  // the announced length, so nothing but the size of the head can cause the error.
  RawHttpPeer longHead(okHead("X-Pad:" + std::string(1100, 'p') + "\r\nContent-Length:2\r\n") + "<a");
  const std::string url = "http://127.0.0.1:" + std::to_string(longHead.port()) + "/addr";
  // Zero asks the client for a new number; a nonzero value would be taken as the caller's own
  // choice.
  no = 0;
  ASSERT_EQ(client_->AsynDownloadServerAddrFile(&no, url.c_str(), "pwd", "corp", target.c_str(), 0,
                                                8, 1, 0),
            0);
  EXPECT_EQ(waitReports(2).back().result, kErrFileHeadTooLong);

  uint32_t refused = 0;
  // The empty password is turned down by the call itself, so no third report is awaited.
  EXPECT_EQ(client_->AsynDownloadServerAddrFile(&refused, nullptr, "", "corp", target.c_str(), 0,
                                                8, 1, 0),
            kErrFileBadArgument);
}

TEST_F(FileClientTest, LogUploadSendsTheFileUnderItsEscapedName) {
  // The blank and the ampersand make escaping necessary: a bare & would end the query value early.
  // Finding the log under its original name shows that the name survives the round trip.
  const std::string path = makeFile("trace 1&2.log.gz", 15000);
  uint32_t no = 0;
  ASSERT_EQ(client_->AsynUploadLogFile(&no, nullptr, path.c_str(), LoopbackFileServer::kCompanyId,
                                       ""),
            0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].entry, "log");
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_TRUE(server_->log("trace 1&2.log.gz") == readFile(path));
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].query.at("appId"), "app9");
  EXPECT_EQ(requests[0].query.at("userName"), "alice");

  no = 0;
  // A missing file does not fail the call; the job finds out when it opens the file.
  ASSERT_EQ(client_->AsynUploadLogFile(&no, nullptr, pathOf("absent.log").c_str(), "corp7", ""), 0);
  EXPECT_EQ(waitReports(2).back().result, kErrFileOpen);
}

TEST_F(FileClientTest, DeviceDetailSendsOnlyTheGivenMembersAndSuccessIs200) {
  uint32_t no = 0;
  // Empty strings and null pointers both count as not given, and their members are left out of the
  // body instead of being sent empty.
  ASSERT_EQ(client_->AsynUploadUserDeviceDetail(&no, LoopbackFileServer::kCompanyId,
                                                LoopbackFileServer::kCompanyPassword, "", nullptr,
                                                "", nullptr, "token-1", 31, -120),
            0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].entry, "detail");
  // This job reports the HTTP status itself, so success is 200 here and not 0.
  EXPECT_EQ(reports[0].result, 200);
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json;charset=UTF-8");
  // The body is compared as text, so member order, tabs and the quotes around the two numbers
  // matter, even where other JSON would mean the same.
  EXPECT_EQ(requests[0].body,
            "{\n\t\"deviceNo\":\t\"dev-1\",\n\t\"deviceType\":\t\"1\",\n\t\"userAcc\":\t\"app9#alice\","
            "\n\t\"softVersion\":\t\"5.2.0\",\n\t\"deviceToken\":\t\"token-1\",\n\t\"latitude\":\t"
            "\"31\",\n\t\"longitude\":\t\"-120\"\n}");
}

TEST_F(FileClientTest, SpeedResultsUploadOnTheCallersThread) {
  const std::string path = makeFile("speed.txt", 500);
  EXPECT_EQ(client_->synUpdateCheckNetResultPath(path.c_str(), LoopbackFileServer::kCompanyId, ""),
            0);
  EXPECT_TRUE(server_->speedResults() == readFile(path));
  EXPECT_EQ(client_->synUpdateCheckNetResultPath(path.c_str(), "", ""), kErrFileBadArgument);
  EXPECT_EQ(client_->synUpdateCheckNetResultPath(pathOf("none").c_str(), "corp7", ""),
            kErrFileOpen);
  // Neither the successful call nor the two failed ones leave a report, because the return value
  // has already carried the result.
  EXPECT_TRUE(waitReports(0).empty());
}

TEST_F(FileClientTest, NetworkCheckMeasuresEchoDelays) {
  LoopbackUdpEcho echo({10, 20, 30});
  uint32_t no = 0;
  ASSERT_EQ(client_->AsynCheckNetStat(&no, 1, "10.0.0.2", "127.0.0.1", echo.port(), 0, 3, 1000,
                                      200),
            0);
  EXPECT_NE(no, 0U);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  const FileReport& report = reports[0];
  EXPECT_EQ(report.entry, "netCheck");
  EXPECT_EQ(report.result, 0);
  EXPECT_FLOAT_EQ(report.lost, 0);
  // Scheduling can add to an echo's delay but not shorten it, so the scripted 10 and 30 serve as
  // lower bounds. The upper bound is the timeout passed to the call.
  EXPECT_GE(report.minimum, 10);
  EXPECT_GE(report.maximum, 30);
  EXPECT_LT(report.maximum, 1000);
  EXPECT_GE(report.average, report.minimum);
  EXPECT_LE(report.average, report.maximum);
  EXPECT_STREQ(report.job.clientIp, "10.0.0.2");
}

TEST_F(FileClientTest, NetworkCheckWithoutEchoesReportsTotalLoss) {
  LoopbackUdpEcho silent({-1});
  uint32_t no = 0;
  ASSERT_EQ(client_->AsynCheckNetStat(&no, 1, nullptr, "127.0.0.1", silent.port(), 0, 2, 100, 10),
            0);
  const auto reports = waitReports(1);
  ASSERT_EQ(reports.size(), 1U);
  // Losing every packet is a valid measurement, not a failed job. The delays are then -1, and the
  // loss is a fraction, with 1 for everything.
  EXPECT_EQ(reports[0].result, 0);
  EXPECT_EQ(reports[0].average, -1);
  EXPECT_EQ(reports[0].minimum, -1);
  EXPECT_EQ(reports[0].maximum, -1);
  EXPECT_FLOAT_EQ(reports[0].lost, 1);

  // A count of zero and a timeout of zero are each refused at the call, with the other value
  // valid.
  for (auto [count, timeout] : {std::pair{0, 100}, std::pair{2, 0}}) {
    uint32_t refused = 0;
    EXPECT_EQ(client_->AsynCheckNetStat(&refused, 1, nullptr, "127.0.0.1", silent.port(), 0, count,
                                        timeout, 10),
              kErrFileBadArgument);
  }
}

TEST(FileClientAddress, UrlHostPieces) {
  // A default port of -1 means there is none, so a URL without a port fails. The host piece
  // repeats the port only if the URL wrote it: with default 80, the port becomes 80 but the piece
  // stays "files.example".
  struct Case {
    const char* url;
    int32_t defaultPort;
    bool ok;
    const char* host;
    int32_t port;
    const char* hostPiece;
  } cases[] = {
      {"http://files.example:8090/a/b", -1, true, "files.example", 8090, "files.example:8090"},
      {"http://files.example/a", 80, true, "files.example", 80, "files.example"},
      {"http://files.example/a", -1, false, "", 0, ""},
      {"http://", 80, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string piece;
    FileClient::Address peer;
    EXPECT_EQ(splitUrlHost(c.url, piece, peer, c.defaultPort), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(peer.host, c.host);
    EXPECT_EQ(peer.port, c.port);
    EXPECT_EQ(piece, c.hostPiece);
  }
  // Escaping works on bytes: the accented letter is two bytes in UTF-8 and gives %C3%A9. A blank
  // becomes %20, not a plus sign.
  EXPECT_EQ(escapeQueryValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
  // Quotes of both kinds and the backslash get a backslash in front, while the line break is
  // dropped.
  EXPECT_EQ(escapeQuotedValue("it's \\ \"x\"\n"), "it\\'s \\\\ \\\"x\\\"");
}

}  // namespace
