/*
 * Loads the code texts from the bundled resource into one process-wide table and answers lookups
 * from it. The shared instance's didInit fills the table; the static message reads it without
 * touching an instance. Both take the table's mutex.
 */
#include "app/chat/ErrorMsgObject.h"

#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/value.h"

namespace {

struct ReturnCodeTable {
  std::mutex mutex;
  // Guarded by mutex; empty before the first load and after one that found no file.
  std::optional<foundation::Value> texts;
};

std::shared_ptr<ReturnCodeTable> returnCodeTable() { return foundation::Shared<ReturnCodeTable>::instance(); }

}  // namespace

std::shared_ptr<ErrorMsgObject> ErrorMsgObject::sharedInstance() {
  return foundation::Shared<ErrorMsgObject>::instance();
}

void ErrorMsgObject::didInit() {
  // Read and parsed before the lock is taken, so that lookups never wait for the file.
  std::optional<foundation::Value> texts;
  const std::string path = foundation::Bundle::main().pathForResource("ReturnCode", "json");
  if (const auto json = path.empty() ? std::nullopt : foundation::files::read(path)) texts = foundation::json::parse(*json);
  const auto table = returnCodeTable();
  std::lock_guard lock(table->mutex);
  table->texts = std::move(texts);
}

std::optional<std::string> ErrorMsgObject::message(int code) {
  const auto table = returnCodeTable();
  std::lock_guard lock(table->mutex);
  if (!table->texts) return std::nullopt;
  const auto& text = foundation::get(*table->texts, std::to_string(code));
  // A value that is not a string counts as no text.
  if (!text.is_string()) return std::nullopt;
  return foundation::textOf(text);
}
