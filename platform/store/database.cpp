#include "platform/store/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/base/log.h"

namespace store {

namespace {

std::string storeLowerText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string quotedIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

Database::Database(std::string path) : path_(std::move(path)) {}

Database::~Database() { close(); }

bool Database::open() {
  if (connection_) return true;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    foundation::logf("SQLite cannot open %s: %s", path_.c_str(), handle ? sqlite3_errmsg(handle) : "out of memory");
    sqlite3_close_v2(handle);
    return false;
  }
  // close_v2 waits for result sets still open elsewhere before it lets the connection go.
  connection_ = std::shared_ptr<sqlite3>(handle, [](sqlite3* db) { sqlite3_close_v2(db); });
  queries_ = std::make_shared<QueryStatements>(handle);
  return true;
}

void Database::close() {
  // Holders of a prepared update keep the object, not the statement.
  for (auto& [sql, update] : updateStatements_) update->finalize();
  updateStatements_.clear();
  if (queries_) queries_->close();
  queries_.reset();
  connection_.reset();
}

void Database::logError(std::string_view what) const {
  foundation::logf("SQLite error (%.*s): %s", static_cast<int>(what.size()), what.data(),
                   connection_ ? sqlite3_errmsg(connection_.get()) : "no open database");
}

sqlite3_stmt* Database::prepare(std::string_view sql) {
  if (!connection_) {
    logError(sql);
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
          SQLITE_OK ||
      !statement) {
    logError(sql);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

PreparedUpdate* Database::cachedUpdate(std::string_view sql) {
  if (auto found = updateStatements_.find(sql); found != updateStatements_.end()) return found->second.get();
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return nullptr;
  return updateStatements_.emplace(std::string(sql), std::make_shared<PreparedUpdate>(statement)).first->second.get();
}

sqlite3_stmt* Database::cachedStatement(std::string_view sql) {
  PreparedUpdate* update = cachedUpdate(sql);
  return update ? update->statement() : nullptr;
}

std::shared_ptr<PreparedUpdate> Database::preparedUpdate(std::string_view sql) {
  if (!cachedUpdate(sql)) return nullptr;
  return updateStatements_.find(sql)->second;
}

bool Database::bind(sqlite3_stmt* statement, int index, const foundation::Value& value) {
  int rc = SQLITE_OK;
  if (value.is_null()) {
    rc = sqlite3_bind_null(statement, index);
  } else if (value.is_boolean()) {
    rc = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
  } else if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      rc = sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
    } else {
      const std::string text = std::to_string(number);
      rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  } else if (value.is_number_integer()) {
    rc = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    rc = sqlite3_bind_double(statement, index, value.get<double>());
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  } else if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    rc = sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  } else {
    const std::string text = value.dump();
    rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) logError("bind");
  return rc == SQLITE_OK;
}

// A statement reaches these fresh (just prepared, or reset and cleared after its last run):
// values left from before never go with new ones. A failed bind clears what it bound.
bool Database::bindAll(sqlite3_stmt* statement, const std::vector<foundation::Value>& arguments) {
  if (static_cast<int>(arguments.size()) != sqlite3_bind_parameter_count(statement)) {
    foundation::logf("SQLite error: %zu arguments for %d parameters", arguments.size(),
                     sqlite3_bind_parameter_count(statement));
    return false;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!bind(statement, static_cast<int>(i) + 1, arguments[i])) {
      sqlite3_clear_bindings(statement);
      return false;
    }
  }
  return true;
}

bool Database::bindAll(sqlite3_stmt* statement, const NamedArguments& arguments) {
  for (const auto& [name, value] : arguments) {
    const int index = sqlite3_bind_parameter_index(statement, name.c_str());
    if (index > 0 && !bind(statement, index, value)) {
      sqlite3_clear_bindings(statement);
      return false;
    }
  }
  return true;
}

bool Database::stepUpdate(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) logError(sqlite3_sql(statement) ? sqlite3_sql(statement) : "step");
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

bool Database::executeUpdate(std::string_view sql, const std::vector<foundation::Value>& arguments) {
  sqlite3_stmt* statement = cachedStatement(sql);
  return statement && bindAll(statement, arguments) && stepUpdate(statement);
}

bool Database::executeNamedUpdate(std::string_view sql, const NamedArguments& arguments) {
  sqlite3_stmt* statement = cachedStatement(sql);
  return statement && bindAll(statement, arguments) && stepUpdate(statement);
}

template <class Arguments>
std::unique_ptr<ResultSet> Database::query(std::string_view sql, const Arguments& arguments) {
  const std::shared_ptr<QueryStatements> queries = queries_;
  sqlite3_stmt* statement = queries ? queries->take(sql) : nullptr;
  if (!statement) {
    logError(sql);
    return std::make_unique<ResultSet>(connection_, nullptr);
  }
  if (!bindAll(statement, arguments)) {
    queries->giveBack(statement);
    return std::make_unique<ResultSet>(connection_, nullptr);
  }
  return std::make_unique<ResultSet>(connection_, statement, [weak = std::weak_ptr<QueryStatements>(queries)](sqlite3_stmt* done) {
    if (const auto kept = weak.lock()) {
      kept->giveBack(done);
    } else {
      sqlite3_finalize(done);
    }
  });
}

std::unique_ptr<ResultSet> Database::executeQuery(std::string_view sql,
                                                  const std::vector<foundation::Value>& arguments) {
  return query(sql, arguments);
}

std::unique_ptr<ResultSet> Database::executeNamedQuery(std::string_view sql, const NamedArguments& arguments) {
  return query(sql, arguments);
}

bool Database::tableExists(std::string_view table) {
  auto rows = executeQuery("SELECT [sql] FROM sqlite_master WHERE [type] = 'table' AND lower(name) = ?",
                           std::vector<foundation::Value>{foundation::Value(storeLowerText(table))});
  return rows->next();
}

bool Database::columnExists(std::string_view column, std::string_view table) {
  // The table name cannot be bound in a PRAGMA statement; the table-valued form takes it as a value.
  auto rows = executeQuery("SELECT name FROM pragma_table_info(?)",
                           std::vector<foundation::Value>{foundation::Value(std::string(table))});
  const std::string wanted = storeLowerText(column);
  while (rows->next()) {
    if (storeLowerText(rows->stringForColumn(0)) == wanted) return true;
  }
  return false;
}

bool Database::useWriteAheadLog() {
  return executeUpdate("PRAGMA journal_mode=WAL") && executeUpdate("PRAGMA synchronous=NORMAL");
}

bool Database::beginTransaction() { return executeUpdate("BEGIN EXCLUSIVE TRANSACTION"); }
bool Database::commit() { return executeUpdate("COMMIT TRANSACTION"); }
bool Database::rollback() { return executeUpdate("ROLLBACK TRANSACTION"); }

std::int64_t Database::lastInsertRowId() const {
  return connection_ ? sqlite3_last_insert_rowid(connection_.get()) : 0;
}

int Database::changes() const { return connection_ ? sqlite3_changes(connection_.get()) : 0; }

std::string Database::lastErrorMessage() const {
  return connection_ ? sqlite3_errmsg(connection_.get()) : "no open database";
}

}  // namespace store
