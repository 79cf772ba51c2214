#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3_stmt;

namespace store {

// One update statement prepared once and run again and again, its values bound by position
// straight from the caller's texts and numbers: the form for writes that run thousands of times
// (a chat's message inserts), without an argument list built per run. The Database that made it
// keeps it; once that database closes, every run fails.
//
// Values bound since the last run go with the next run(), and are forgotten after it: a
// parameter left unbound reads NULL. Texts are copied at binding. Not thread-safe, like its
// database.
class PreparedUpdate {
 public:
  explicit PreparedUpdate(sqlite3_stmt* statement) : statement_(statement) {}
  ~PreparedUpdate();
  PreparedUpdate(const PreparedUpdate&) = delete;
  PreparedUpdate& operator=(const PreparedUpdate&) = delete;

  // Parameters count from 1.
  PreparedUpdate& bindText(int index, std::string_view text);
  // An empty text binds NULL.
  PreparedUpdate& bindTextOrNull(int index, std::string_view text);
  PreparedUpdate& bindInteger(int index, std::int64_t value);
  PreparedUpdate& bindNull(int index);

  // Steps the statement to its end. False when a bind or the step failed (logged), or after
  // the database closed.
  bool run();

  // For its database.
  sqlite3_stmt* statement() const { return statement_; }
  // Remembers that a bind failed, so that run() fails without stepping.
  void noteBindResult(int sqliteCode);
  // Finalizes the statement: the database closes.
  void finalize();

 private:
  sqlite3_stmt* statement_;
  bool bindFailed_ = false;
};

}  // namespace store
