#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"

namespace {

constexpr int kMessagesPerRun = 10000;

// A sandbox of its own for each benchmark, removed afterwards.
class BenchSandbox {
 public:
  BenchSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velqo-chat-bench-XXXXXX").native();
    if (mkdtemp(pattern.data())) root_ = pattern;
    foundation::files::setSandboxRoot(root_);
  }
  ~BenchSandbox() {
    foundation::resetShared();
    foundation::files::setSandboxRoot("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

std::shared_ptr<QVMessage> benchMessage(const std::string& sessionId, int i) {
  auto body = foundation::make<QVTextMessageBody>();
  body->initWithText("message number " + std::to_string(i));
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver(sessionId, body);
  message->setMessageId(std::to_string(1456797600000 + i));
  message->setFrom("10001");
  message->setTimestamp(std::to_string(1456797600000 + i));
  message->setUserData("http://h/1.pngSPTKEYAnnSPTKEY2");
  message->setMessageState(2);
  return message;
}

// The timed parts of the two insert benchmarks, apart so that an instruction profile
// (valgrind --toggle-collect) can take each alone.
[[gnu::noinline]] void addThroughStore(IMMsgDBAccess& db, const std::vector<std::shared_ptr<QVMessage>>& messages) {
  db.dataBase()->beginTransaction();
  for (const auto& message : messages) db.addMessage(*message);
  db.dataBase()->commit();
}

[[gnu::noinline]] void addThroughSqlite(sqlite3* db, const std::vector<std::shared_ptr<QVMessage>>& messages) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO Chat_x(SID, msgid, sender, receiver, createdTime, userData, state, msgType, text, "
                     "localPath, URL, serverTime, remark) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
  for (const auto& m : messages) {
    const auto& text = static_cast<const QVTextMessageBody&>(*m->messageBody()).text();
    sqlite3_bind_text(insert, 1, m->sessionId().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, m->messageId().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, m->from().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, m->to().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, std::stoll(m->timestamp()));
    sqlite3_bind_text(insert, 6, m->userData().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 7, m->messageState());
    sqlite3_bind_int64(insert, 8, 1);
    sqlite3_bind_text(insert, 9, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 10, "", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 11, "", -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 12, 0);
    sqlite3_bind_text(insert, 13, "", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
}

// 10,000 text messages into one conversation through the store, in one transaction.
void BM_StoreAddMessages(benchmark::State& state) {
  BenchSandbox sandbox;
  auto db = IMMsgDBAccess::sharedInstance();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db->openDatabaseWithUserName("bench" + std::to_string(run++));
    std::vector<std::shared_ptr<QVMessage>> messages;
    for (int i = 0; i < kMessagesPerRun; ++i) messages.push_back(benchMessage("20002", i));
    state.ResumeTiming();
    addThroughStore(*db, messages);
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}
BENCHMARK(BM_StoreAddMessages)->Unit(benchmark::kMillisecond);

// The baseline: the same rows through one prepared INSERT on bare SQLite, in one transaction.
void BM_RawSqliteAddMessages(benchmark::State& state) {
  BenchSandbox sandbox;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = sandbox.root() + "/raw" + std::to_string(run++) + ".db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE table Chat_x(ID INTEGER PRIMARY KEY AUTOINCREMENT, SID varchar(32), msgid varchar(64),sender "
                 "varchar(32), receiver varchar(32),createdTime INTEGER, userData varchar(256), msgType INTEGER, text "
                 "TEXT, localPath TEXT, URL TEXT, state INTEGER, serverTime INTEGER,dstate INTEGER,remark TEXT)",
                 nullptr, nullptr, nullptr);
    std::vector<std::shared_ptr<QVMessage>> messages;
    for (int i = 0; i < kMessagesPerRun; ++i) messages.push_back(benchMessage("20002", i));
    state.ResumeTiming();
    addThroughSqlite(db, messages);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}
BENCHMARK(BM_RawSqliteAddMessages)->Unit(benchmark::kMillisecond);

// A store of 100,000 messages in 200 conversations: opening it (sessions loaded, sending
// messages failed) and reading the newest page of 15 of every conversation.
void BM_OpenAndPageLargeStore(benchmark::State& state) {
  BenchSandbox sandbox;
  auto db = IMMsgDBAccess::sharedInstance();
  db->openDatabaseWithUserName("large");
  db->dataBase()->beginTransaction();
  for (int c = 0; c < 200; ++c) {
    const std::string sessionId = std::to_string(30000 + c);
    for (int i = 0; i < 500; ++i) db->addMessage(*benchMessage(sessionId, i));
    auto session = foundation::make<QVSession>();
    session->setSessionId(sessionId);
    session->setDateTime(1456797600000 + c);
    session->setText("last");
    db->updateSession(session);
  }
  db->dataBase()->commit();
  for (auto _ : state) {
    db->openDatabaseWithUserName("large");
    auto sessions = db->loadAllSessions();
    for (const auto& [id, session] : sessions) benchmark::DoNotOptimize(db->getLatestSomeMessagesCount(15, id));
  }
}
BENCHMARK(BM_OpenAndPageLargeStore)->Unit(benchmark::kMillisecond);

}  // namespace
