#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace foundation {

// The process log: each line goes to the log file, or standard error while there is none, and
// to the installed sink, if any.
void logText(std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the log's lines to this file from now on, as a phone keeps an app's log out of its
// output; an empty path goes back to standard error. False (and the log unchanged) when the file
// cannot be opened.
bool setLogFile(const std::string& path);

// Tests capture log lines here; an empty sink ends the capture.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

}  // namespace foundation
