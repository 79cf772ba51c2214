// The core's file jobs over the real file client and the loopback file server: compressed
// attachments, the server's log order and the speed-result upload.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"
#include "tests/servicecore/loopback/LoopbackFileServer.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of stopping the test.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string gunzipText(const std::string& gz) {
  z_stream stream{};
  // Adding 16 to the window bits tells zlib to expect a gzip header and trailer instead of the
  // zlib format.
  inflateInit2(&stream, 16 + MAX_WBITS);
  // Output is bounded at 1 MiB, so content checked through this helper has to stay below that
  // size; total_out then cuts the buffer to the bytes produced.
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  stream.avail_in = static_cast<uInt>(gz.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// The first recorded client call that begins with prefix, or "".
std::string recordedCall(const std::string& prefix) {
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind(prefix, 0) == 0) return call;
  }
  return "";
}

// Runs an initialized core with the real FileClient in place of the fake one, pointed at a
// loopback server and a fresh directory. The server is a member, so it is destroyed after
// TearDown, by which time the client's jobs have been joined.
class CoreFileJobsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    initializeCore();
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/core_file_jobs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    qvcore_set_company_account(LoopbackFileServer::kCompanyId,
                               LoopbackFileServer::kCompanyPassword);
    // Needs the core that initializeCore has just created; the replacement is made before a test
    // starts its first job.
    currentCore().m_fileClient = FileClient::create(currentCore());
    currentCore().m_fileClient->SetFileServerAddr("127.0.0.1", server_.port());
    currentCore().m_fileClient->SetLoadBalancerAddr("127.0.0.1", server_.port());
  }
  void TearDown() override {
    currentCore().m_fileClient.reset();  // joins its jobs before the core goes
    // A fake takes the place again so that the core still has a file client while the base class
    // resets the process.
    currentCore().m_fileClient = std::make_unique<FakeFileClient>(currentCore());
    // The speed result and trace settings belong to the process and not to the core object, so
    // they would otherwise reach the next test.
    qvcore_set_speed_result(-1, "");
    qv_trace_reset();
    CoreTest::TearDown();
    // Left until last, when neither file jobs nor the trace still work in the directory.
    std::filesystem::remove_all(dir_);
  }

  std::string makeFile(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is returned.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    return dir_ + "/" + name;
  }

  LoopbackFileServer server_;
  std::string dir_;
};

TEST_F(CoreFileJobsTest, AFileMessageGoesGzippedAndItsCopyIsRemoved) {
  const std::string content(20000, 'z');
  const std::string path = makeFile("report.pdf", content);
  uint32_t no = 0;
  ASSERT_EQ(KRTClient::uploadFile(&no, nullptr, "tok6", "corp7", "secret7", path.c_str(), "bob",
                                  "", 6, 0, 1, "link", "", 0, false),
            0);
  // uploadFile returning 0 means the job was accepted; its outcome comes later through slot 17
  // with the same number.
  ASSERT_TRUE(eventually([&] { return !recordedCall("17(").empty(); }));
  EXPECT_EQ(recordedCall("17(").rfind("17(" + std::to_string(no) + ",0,", 0), 0U);
  const std::string stored = server_.attachment("tok6");
  // 20000 equal letters shrink greatly under gzip, so a smaller stored size shows that the packed
  // copy was sent and not the original.
  EXPECT_LT(stored.size(), content.size());
  EXPECT_TRUE(gunzipText(stored) == content);
  EXPECT_FALSE(std::filesystem::exists(path + ".qvgz"));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CoreFileJobsTest, AFileThatCannotBeCompressedGoesAsItIsWithType7) {
  uint32_t no = 0;
  const std::string path = dir_ + "/missing.pdf";
  ASSERT_EQ(KRTClient::uploadFile(&no, nullptr, "tok7", "corp7", "secret7", path.c_str(), "bob",
                                  "", 6, 0, 1, "link", "", 0, false),
            0);
  ASSERT_TRUE(eventually([&] { return !recordedCall("17(").empty(); }));
  // A missing source is not refused by the call itself: the job starts, and its failure arrives as
  // code 171257 in slot 17. The empty path below is different, being refused at once.
  EXPECT_EQ(recordedCall("17("), "17(" + std::to_string(no) + ",171257,0)");
  EXPECT_FALSE(std::filesystem::exists(path + ".qvgz"));
  uint32_t refused = 0;
  EXPECT_EQ(KRTClient::uploadFile(&refused, nullptr, "tok7", "corp7", "secret7", "", "bob", "", 6,
                                  0, 1, "link", "", 0, false),
            kErrInvalidParameter);
}

TEST_F(CoreFileJobsTest, AGzippedDownloadIsRestored) {
  const std::string content(30000, 'q');
  const std::string gz = makeFile("packed.gz", "");
  ASSERT_EQ(qv_compressFile2Gz(&currentCore(), makeFile("plain", content).c_str(), gz.c_str()), 0);
  // The server hands out the packed bytes, so the target can match the plain content only if the
  // core unpacked them after the download.
  server_.putFile("/files/doc", fileText(gz));
  uint32_t no = 0;
  const std::string target = dir_ + "/doc.pdf";
  ASSERT_EQ(KRTClient::downloadFile(&no, "/files/doc", "uuid", target.c_str(), 0, 6), 0);
  ASSERT_TRUE(eventually([&] { return !recordedCall("19(").empty(); }));
  EXPECT_EQ(recordedCall("19(").rfind("19(" + std::to_string(no) + ",0,", 0), 0U);
  EXPECT_TRUE(fileText(target) == content);
  EXPECT_FALSE(std::filesystem::exists(target + ".qvgz"));
}

TEST_F(CoreFileJobsTest, LogsOfPolicy2WaitForWifiAndGoOnlyOnceUploaded) {
  const std::string log = makeFile("core.log", std::string(5000, 'l'));
  qv_trace_configure(true, log.c_str(), 3, "", "", 2, -1);
  linkEnabled = true;
  // On network value 3 the log has to stay queued, and the first check must not reach the server.
  g_NetworkType = 3;
  qvcore_compressAndUploadLogfile(&currentCore(), false, -1, 2, -1);
  qvcore_check_log_upload_network(&currentCore());
  EXPECT_TRUE(server_.requests().empty());

  // The same check now succeeds because the network alone has changed, which shows that the
  // pending upload survived the earlier attempt.
  g_NetworkType = 1;
  qvcore_check_log_upload_network(&currentCore());
  ASSERT_TRUE(eventually([&] { return !recordedCall("18(").empty(); }));
  EXPECT_EQ(recordedCall("18("), "18(" + std::to_string(currentCore().m_logUploadClientNo[0]) + ",0)");
  // The trace wrote its own lines after what the file held.
  EXPECT_EQ(gunzipText(server_.log("core.log.gz")).substr(0, 5000), std::string(5000, 'l'));
  // Polled because the log may be removed after the callback has been recorded.
  ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(log); }));
  EXPECT_FALSE(std::filesystem::exists(log + ".gz"));
  EXPECT_EQ(qv_log_upload_settings().policy, -1);
}

TEST_F(CoreFileJobsTest, SpeedResultsGoOnlyWhenEveryConditionHolds) {
  const std::string results = makeFile("speedResult", "127.0.0.1:8080,12,10,14,0\n");
  // The first five rows each break one condition: the network, the login state, the number of
  // results (1 of 2), the flag or the wanted link. The last row meets them all, and it must stay
  // last because the server keeps what it received and the earlier rows expect nothing there.
  struct Case {
    int32_t flag, authState, network, tests, resultsIn;
    bool link, uploaded;
  } cases[] = {
      {1, 2, 3, 2, 2, true, false},   // not on Wi-Fi or LAN
      {1, 1, 1, 2, 2, true, false},   // not logged in
      {1, 2, 1, 2, 1, true, false},   // a result still missing
      {-1, 2, 1, 2, 2, true, false},  // not asked for
      {1, 2, 1, 2, 2, false, false},  // link not wanted
      {1, 2, 5, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    // The core's idle keep-alive tries the upload too: the case's conditions are all set before
    // its flag, so that it never sees half of one case and half of the next.
    qvcore_set_speed_result(-1, results);
    currentCore().m_authState = c.authState;
    g_NetworkType = c.network;
    linkEnabled = c.link;
    currentCore().m_speedTestCount = c.tests;
    currentCore().m_speedResultCount = c.resultsIn;
    qvcore_set_speed_result(c.flag, results);
    // The result is 0 whether or not anything is sent, so the server's content and the files
    // decide the case.
    EXPECT_EQ(qvcore_upload_speed_result(&currentCore()), 0);
    // This call or the keep-alive's sends it; a sending keep-alive makes this call pass.
    if (c.uploaded) {
      EXPECT_TRUE(eventually([&] {
        return !std::filesystem::exists(results) && !std::filesystem::exists(results + ".gz");
      }));
    }
    EXPECT_EQ(!server_.speedResults().empty(), c.uploaded) << c.flag << c.authState << c.network;
  }
  EXPECT_EQ(gunzipText(server_.speedResults()), "127.0.0.1:8080,12,10,14,0\n");
  EXPECT_FALSE(std::filesystem::exists(results));
  // A finished upload also clears the test count, so the same round is not counted as complete
  // again.
  EXPECT_EQ(currentCore().m_speedTestCount, 0);
  linkEnabled = false;
}

}  // namespace
