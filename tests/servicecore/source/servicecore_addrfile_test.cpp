#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/address_fixture.h"

namespace {

class AddressFileTest : public AddressTest {
 protected:
  // A file of version (no attribute when empty) with the servers of each group given as
  // "host:port[:priority]" items separated by commas.
  static std::string file(const std::string& version, const std::string& connector,
                          const std::string& lvs, const std::string& fileServer) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\n<ServerAddr" +
           (version.empty() ? std::string() : " version=\"" + version + "\"") + ">\n" +
           group("Connector", connector) + group("LVS", lvs) + group("FileServer", fileServer) +
           "</ServerAddr>\n";
  }
  static std::string group(const std::string& name, const std::string& servers) {
    std::string text = "  <" + name + ">\n";
    std::stringstream items(servers);
    for (std::string item; std::getline(items, item, ',');) {
      std::stringstream parts(item);
      std::string host, port, priority;
      std::getline(parts, host, ':');
      std::getline(parts, port, ':');
      std::getline(parts, priority);
      text += "    <server><host>" + host + "</host><port>" + port + "</port>";
      if (!priority.empty()) text += "<priority>" + priority + "</priority>";
      text += "</server>\n";
    }
    return text + "  </" + name + ">\n";
  }

  static std::string without(std::string text, const std::string& part) {
    return text.erase(text.find(part), part.size());
  }

  int load(const std::string& name) {
    return KRTClient::setServerArr(path(name).c_str(), "5.2.0r", 0);
  }

  // Starts a download of version and returns its job record as the file client hands it back.
  FileJobRecord startDownload(uint32_t version, int32_t policy) {
    EXPECT_EQ(qvcore_download_serverfile(core_, version, nullptr, policy), 0);
    FileJobRecord job;
    job.version = version;
    job.extra = policy;
    return job;
  }
  void complete(uint32_t clientNo, int32_t reason, FileJobRecord& job) {
    core_->m_callbacks.serverAddrFileDone(core_, clientNo, reason, 0, &job);
  }
};

TEST_F(AddressFileTest, TheWrittenFileLoadsBackWithItsPriorities) {
  core_->m_XMLverson = 7;
  add("10.0.0.1", 8085, 1, 1);
  add("10.0.0.2", 8085, 1, 2);
  add("10.0.0.3", 8085, 1, 0);
  add("lvs&co", 80, 2, 0);
  add("files", 8090, 3, 0);
  const auto written = table();
  ASSERT_EQ(qvcore_write_serverxml(core_, path("ServerAddr.xml").c_str()), 0);
  const std::string text = readFile(path("ServerAddr.xml"));
  EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)", 0), 0u);
  EXPECT_NE(text.find("<ServerAddr version=\"7\">\n    <Connector>\n        <server>\n"
                      "            <host>10.0.0.1</host>\n            <port>8085</port>\n"
                      "            <priority>1</priority>"),
            std::string::npos)
      << text;

  ProxyAddrMapClear(core_);
  core_->m_XMLverson = 0;
  ASSERT_EQ(load("ServerAddr.xml"), 0);
  EXPECT_EQ(table(), written);
  EXPECT_EQ(core_->m_XMLverson, 7u);
  EXPECT_EQ(connector(), "10.0.0.2:8085") << "the Connector assigned last is used again";
  EXPECT_EQ(core_->m_ServerAddrFileDir, directory_.string() + "/");
  EXPECT_EQ(core_->m_serviceManage->versionText(), "5.2.0r");
  EXPECT_TRUE(traced("qvcore_set_ServerArr m_XMLverson=7"));
}

TEST_F(AddressFileTest, FileContentsLoadAsTheFileSaysThem) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> table;
    uint32_t version;
  };
  const Case cases[] = {
      {"no version is version 0",
       file("", "c:1", "l:2", "f:3"),
       {{"c:1", "1/p0"}, {"l:2", "2/p0"}, {"f:3", "3/p0"}},
       0},
      {"one key for all groups: the later group wins",
       file("3", "c:1,x:9", "l:2", "x:9"),
       {{"c:1", "1/p0"}, {"l:2", "2/p0"}, {"x:9", "3/p0"}},
       3},
      {"the port's own text makes the key",
       file("1", "c:8085,c:08085", "l:2", "f:3"),
       {{"c:8085", "1/p0"}, {"c:08085", "1/p0/c:8085"}, {"l:2", "2/p0"}, {"f:3", "3/p0"}},
       1},
      {"priority keeps its low 8 bits",
       file("1", "c:1:256,d:1:258", "l:2", "f:3"),
       {{"c:1", "1/p0"}, {"d:1", "1/p2"}, {"l:2", "2/p0"}, {"f:3", "3/p0"}},
       1},
      {"a long host is cut to 127 bytes",
       file("1", std::string(130, 'h') + ":1", "l:2", "f:3"),
       {{std::string(127, 'h') + ":1", "1/p0"}, {"l:2", "2/p0"}, {"f:3", "3/p0"}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("case.xml"), c.text);
    ASSERT_EQ(load("case.xml"), 0);
    EXPECT_EQ(table(), c.table);
    EXPECT_EQ(core_->m_XMLverson, c.version);
  }
}

TEST_F(AddressFileTest, APriorityOf256DoesNotMakeItsGroupPrioritised) {
  writeFile(path("a.xml"), file("1", "c:1:256", "l:2", "f:3"));
  ASSERT_EQ(load("a.xml"), 0);
  EXPECT_EQ(connector(), "c:1") << "a random choice, not a failed priority choice";
  writeFile(path("b.xml"), file("1", "c:1:1", "l:2", "f:3"));
  ASSERT_EQ(load("b.xml"), 0);
  EXPECT_EQ(connector(), ":0") << "priority 1 alone leaves no Connector to choose by priority";
}

// A file that cannot be read whole leaves the table in use, its version and the consumers as
// they were: loading must never leave the core with fewer servers than before.
TEST_F(AddressFileTest, AnUnreadableFileKeepsTheTableInUse) {
  struct Case {
    const char* name;
    std::string text;  // none written when "missing"
    const char* logged;
  };
  const Case cases[] = {
      {"missing", "missing", "qvcore_set_ServerArr,ERR,doc.LoadFile(ServerAddrXML),xmlret=3"},
      {"empty", "", "qvcore_set_ServerArr,ERR,doc.LoadFile(ServerAddrXML),xmlret=13"},
      {"not XML", "<ServerAddr><Connector>", "qvcore_set_ServerArr,ERR,doc.LoadFile"},
      {"no Connector group", "<ServerAddr version=\"9\"/>", "qvcore_set_ServerArr,ERR,Connector"},
      {"LVS without a server", file("9", "c:1", "", "f:3"), "qvcore_set_ServerArr,ERR,LVS->server"},
      {"FileServer without a host", without(file("9", "c:1", "l:2", "f:3"), "<host>f</host>"),
       "qvcore_set_ServerArr,ERR,FileServer->server->host"},
      {"server without a port", without(file("9", "c:1,d:5", "l:2", "f:3"), "<port>5</port>"),
       "qvcore_set_ServerArr,ERR,Connector->server->port"},
  };
  core_->m_XMLverson = 4;
  add("in-use", 8085, 1, 2);
  const auto inUse = table();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text != "missing") writeFile(path("bad.xml"), c.text);
    ServiceLog::clear();
    EXPECT_EQ(load("bad.xml"), 171031);
    EXPECT_TRUE(traced(c.logged));
    EXPECT_EQ(table(), inUse);
    EXPECT_EQ(core_->m_XMLverson, 4u);
    EXPECT_TRUE(ServiceLog::entries().empty()) << "no consumer is given an address";
    std::filesystem::remove(path("bad.xml"));
  }
  EXPECT_EQ(KRTClient::setServerArr(nullptr, "v", 0), 171030);
  EXPECT_EQ(KRTClient::setServerArr("", "v", 0), 171030);
  EXPECT_EQ(KRTClient::setServerArr("a.xml", "", 0), 171030);
}

TEST_F(AddressFileTest, ATableWithoutLoadBalancersWritesAFileThatWillNotLoad) {
  add("c", 1, 1);
  ASSERT_EQ(qvcore_write_serverxml(core_, path("out.xml").c_str()), 0);
  EXPECT_NE(readFile(path("out.xml")).find("<LVS/>"), std::string::npos);
  ProxyAddrMapClear(core_);
  EXPECT_EQ(load("out.xml"), 171031);
  EXPECT_TRUE(traced("qvcore_set_ServerArr,ERR,LVS->server"));
  EXPECT_EQ(qvcore_write_serverxml(core_, path("empty.xml").c_str()), 171034);
  EXPECT_FALSE(exists(path("empty.xml")));
  EXPECT_EQ(qvcore_write_serverxml(core_, nullptr), 171030);
}

TEST_F(AddressFileTest, SavingKeepsTheLastFileAsBackupAndRestoresItWhenWritingFails) {
  core_->m_ServerAddrFileName = path("ServerAddr.xml");
  writeFile(path("ServerAddr.xml"), "previous");
  add("c", 1, 1);
  qvcore_save_serverxml(core_);
  EXPECT_EQ(readFile(path("ServerAddr.xml.bak")), "previous");
  const std::string saved = readFile(path("ServerAddr.xml"));
  EXPECT_NE(saved.find("<host>c</host>"), std::string::npos);

  ProxyAddrMapClear(core_);
  qvcore_save_serverxml(core_);
  EXPECT_EQ(readFile(path("ServerAddr.xml")), saved) << "an empty table writes nothing";
  EXPECT_FALSE(exists(path("ServerAddr.xml.bak")));
}

class AddressDownloadTest : public AddressFileTest {
 protected:
  void SetUp() override {
    AddressFileTest::SetUp();
    writeFile(path("ServerAddr.xml"), file("5", "c1:8085:2,c2:8085", "l:80", "f:8090"));
    ASSERT_EQ(load("ServerAddr.xml"), 0);
    ServiceLog::clear();
  }
  const std::string tmp() const { return path("ServerAddr.xml.tmp"); }
};

TEST_F(AddressDownloadTest, ADownloadIsAskedOnlyForAnotherVersionAndOnceForItsSource) {
  EXPECT_EQ(qvcore_download_serverfile(core_, 5, core_->m_serverFileUrl.c_str(), 1), 0);
  EXPECT_TRUE(ServiceLog::entries().empty()) << "the version in use is not fetched";

  const std::string url = core_->m_serverFileUrl;
  EXPECT_EQ(qvcore_download_serverfile(core_, 6, url.c_str(), 1), 0);
  EXPECT_EQ(qvcore_download_serverfile(core_, 6, url.c_str(), 1), 0);
  const std::vector<std::string> one = {"file:AsynDownloadServerAddrFile(" + url +
                                        ",kvm480,marisovela," + tmp() + ",0,6,1,1)"};
  EXPECT_EQ(ServiceLog::entries(), one);
  EXPECT_EQ(core_->m_downloadServerAddrFileId, 100u);

  EXPECT_EQ(qvcore_download_serverfile(core_, 7, "http://other:80/x", 2), 0);
  EXPECT_EQ(ServiceLog::entries().size(), 2u) << "another source starts another download";
  FileJobRecord first;
  first.version = 6;
  writeFile(tmp(), file("6", "n:1", "n:2", "n:3"));
  complete(100, 0, first);
  EXPECT_EQ(core_->m_XMLverson, 5u) << "the first job's end is no longer awaited";

  fileClient().downloadResult = 171250;
  EXPECT_EQ(qvcore_download_serverfile(core_, 8, "http://third:80/x", 1), 171250);
  EXPECT_EQ(core_->m_downloadServerAddrFileId, 0u);
}

TEST_F(AddressDownloadTest, AMalformedOrEmptyDownloadKeepsTheTableInUse) {
  const auto inUse = table();
  const std::string bad[] = {
      "",
      "<ServerAddr version=\"6\"><Connector>",
      file("6", "n:1", "n:2", "n:3").substr(0, 120),
      file("6", "n:1", "", "n:3"),
      file("6", "bad host:1", "n:2", "n:3"),
      file("6", "\x01:1", "n:2", "n:3"),
      file("6", "n:65536", "n:2", "n:3"),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    FileJobRecord job = startDownload(6, 1);
    writeFile(tmp(), text);
    complete(core_->m_downloadServerAddrFileId, 0, job);
    EXPECT_EQ(table(), inUse);
    EXPECT_EQ(core_->m_XMLverson, 5u);
    EXPECT_EQ(connector(), "c1:8085");
    EXPECT_FALSE(exists(path("ServerAddr.xml.bak")));
  }
  uint32_t version = 77;
  EXPECT_EQ(qvcore_read_serverxml(core_, tmp().c_str(), &version), 171031);
  EXPECT_EQ(version, 6u) << "the version is read before the fault";
  EXPECT_EQ(qvcore_read_serverxml(core_, "", &version), 171030);
}

TEST_F(AddressDownloadTest, ANewerFileReplacesTheFileAndTheTable) {
  const std::string previous = readFile(path("ServerAddr.xml"));
  FileJobRecord job = startDownload(9, 2);
  const std::string downloaded = file("9", "n1:1:2,n2:1", "nl:2", "nf:3");
  writeFile(tmp(), downloaded);
  complete(core_->m_downloadServerAddrFileId, 0, job);

  EXPECT_EQ(readFile(path("ServerAddr.xml")), downloaded);
  EXPECT_EQ(readFile(path("ServerAddr.xml.bak")), previous);
  EXPECT_FALSE(exists(tmp()));
  EXPECT_EQ(core_->m_XMLverson, 9u);
  const std::map<std::string, std::string> fresh = {
      {"n1:1", "1/p0/v9"}, {"n2:1", "1/p0/v9"}, {"nl:2", "2/p0/v9"}, {"nf:3", "3/p0/v9"}};
  EXPECT_EQ(table(), fresh) << "a downloaded file's priorities are not taken";
  const std::vector<std::string> consumers = {"file:SetFileServerAddr(nf,3)",
                                              "file:SetFileServerAddr(nf,3)",
                                              "file:SetLoadBalancerAddr(nl,2)"};
  auto log = ServiceLog::entries();
  log.erase(log.begin());  // the download request
  EXPECT_EQ(log, consumers);
  EXPECT_EQ(connector(), "c1:8085") << "without policy 1 the link moves at the next reconnect";
  const std::string redirect = core_->m_serviceManage->redirectHost();
  EXPECT_TRUE(redirect == "n1" || redirect == "n2") << redirect;
  EXPECT_EQ(core_->m_serviceManage->redirectPort(), 1);
}

TEST_F(AddressDownloadTest, WithPolicyOneTheLinkMovesToANewConnectorAtOnce) {
  linkEnabled = true;
  g_bAuthState = true;
  FileJobRecord job = startDownload(3, 1);
  writeFile(tmp(), file("3", "n1:1", "nl:2", "nf:3"));
  complete(core_->m_downloadServerAddrFileId, 0, job);
  EXPECT_EQ(core_->m_XMLverson, 3u) << "a lower version replaces the file too";
  EXPECT_EQ(connector(), "n1:1");
  EXPECT_TRUE(traced("qvcore_reinit_network()"));
}

TEST_F(AddressDownloadTest, TheSameVersionLeavesTheFilesButTakesTheContent) {
  core_->m_XMLverson = 6;
  FileJobRecord job = startDownload(7, 1);
  core_->m_XMLverson = 7;  // another load got there first
  writeFile(tmp(), file("7", "n1:1", "nl:2", "nf:3"));
  complete(core_->m_downloadServerAddrFileId, 0, job);
  EXPECT_TRUE(exists(tmp()));
  EXPECT_FALSE(exists(path("ServerAddr.xml.bak")));
  EXPECT_EQ(table().size(), 3u);
  EXPECT_EQ(table()["n1:1"], "1/p0/v7");
  EXPECT_TRUE(traced("qvcore_process_ondownload_serverfile,return ,version=7,m_XMLverson=7"));
}

TEST_F(AddressDownloadTest, AFailureToConnectIsRetriedThreeTimesASecondApart) {
  FileJobRecord job = startDownload(6, 1);
  std::snprintf(job.address, sizeof job.address, "%s", "/custom/path");
  for (int retry = 1; retry <= 4; ++retry) {
    SCOPED_TRACE(retry);
    const uint32_t clientNo = core_->m_downloadServerAddrFileId;
    std::atomic<bool> done{false};
    const double before = clock_->now();
    std::thread worker([&] {
      complete(clientNo, 171251, job);
      done = true;
    });
    EXPECT_TRUE(eventually([&] {
      if (!done) clock_->advance(0.25);
      return done.load();
    }));
    worker.join();
    if (retry <= 3) {
      EXPECT_GE(clock_->now() - before, 1.0);
      EXPECT_EQ(core_->m_serverFileRetries, 3 - retry);
      EXPECT_EQ(
          ServiceLog::entries().back(),
          "file:AsynDownloadServerAddrFile(/custom/path,kvm480,marisovela," + tmp() + ",0,6,1,1)");
    } else {
      EXPECT_EQ(core_->m_downloadServerAddrFileId, 0u) << "no fourth retry";
    }
  }
  const auto log = ServiceLog::entries();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& entry) {
                            return entry.rfind("file:AsynDownloadServerAddrFile(", 0) == 0;
                          }),
            4)
      << "the request and three retries";
}

}  // namespace
