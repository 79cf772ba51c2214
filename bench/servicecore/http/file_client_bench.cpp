// Upload and download of a 20 MB file over loopback by the file client, against libcurl moving
// the same file to and from the same loopback file server in the same run (the baseline).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "servicecore/source/MD5.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/servicecore/loopback/LoopbackFileServer.h"

namespace {

constexpr std::size_t kFileSize = 20 * 1024 * 1024;

struct Bench {
  LoopbackFileServer server;
  std::string source = "/tmp/file_client_bench_source.bin";
  std::string target = "/tmp/file_client_bench_target.bin";
  std::mutex lock;
  std::condition_variable done;
  int reports = 0;
  int32_t lastResult = 0;
  QVCoreCallbacks callbacks{};
  std::unique_ptr<FileClient> client;
  std::string signature = MD5HexString(std::string(LoopbackFileServer::kCompanyId) +
                                           LoopbackFileServer::kCompanyPassword,
                                       true);

  Bench();
  ~Bench() {
    client.reset();
    std::remove(source.c_str());
    std::remove(target.c_str());
  }
  void report(int32_t result) {
    {
      std::lock_guard<std::mutex> guard(lock);
      ++reports;
      lastResult = result;
    }
    done.notify_all();
  }
  int32_t waitFor(int count) {
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [&] { return reports >= count; });
    return lastResult;
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
};

Bench& bench() {
  static Bench shared;
  return shared;
}

void uploadDone(QVCore*, uint32_t, int32_t result, int32_t, FileJobRecord*) { bench().report(result); }
void downloadDone(QVCore*, uint32_t, int32_t result, int32_t, FileJobRecord*) {
  bench().report(result);
}

Bench::Bench() {
  std::string content(kFileSize, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 + i / 4099);
  std::ofstream(source, std::ios::binary) << content;
  server.putFile("/files/big.bin", content);
  callbacks.uploadFileDone = uploadDone;
  callbacks.downloadFileDone = downloadDone;
  FileClientOwner owner;
  owner.callbacks = &callbacks;
  owner.nextClientNo = [] {
    static uint32_t next = 0;
    return ++next;
  };
  owner.identity = [] { return FileLoginIdentity{"bench", "app", "dev", 1, "1.0"}; };
  client = std::make_unique<FileClient>(std::move(owner));
  client->SetFileServerAddr("127.0.0.1", server.port());
  client->SetLoadBalancerAddr("127.0.0.1", server.port());
}

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

void BM_FileClientUpload(benchmark::State& state) {
  Bench& b = bench();
  int expected = b.reports;
  for (auto _ : state) {
    uint32_t no = 0;
    b.client->AsynUploadFile(&no, nullptr, "bench", LoopbackFileServer::kCompanyId,
                             LoopbackFileServer::kCompanyPassword, b.source.c_str(), "big.bin",
                             "peer", "", 4, 0, 1, "link", false, "", 0);
    if (b.waitFor(++expected) != 0) state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlUpload(benchmark::State& state) {
  Bench& b = bench();
  const std::string url = b.url(std::string("/2015-03-26/Corp/") + LoopbackFileServer::kCompanyId +
                                "/Upload/Attach?sig=" + b.signature + "&token=curl&type=1");
  for (auto _ : state) {
    std::FILE* file = std::fopen(b.source.c_str(), "rb");
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(kFileSize));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl upload failed");
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_FileClientDownload(benchmark::State& state) {
  Bench& b = bench();
  int expected = b.reports;
  for (auto _ : state) {
    uint32_t no = 0;
    b.client->AsynDownloadFile(&no, "/files/big.bin", "", b.target.c_str(), 0, 4);
    if (b.waitFor(++expected) != 0) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlDownload(benchmark::State& state) {
  Bench& b = bench();
  const std::string url = b.url("/files/big.bin");
  for (auto _ : state) {
    std::FILE* file = std::fopen(b.target.c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl download failed");
    curl_easy_cleanup(curl);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Each pair runs back to back against the same server; the ratio is client over curl.
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileClientUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileClientDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
