#pragma once

#include <functional>
#include <string_view>

namespace foundation {

// The process log: each line goes to standard error and to the installed sink, if any.
void logText(std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture log lines here; an empty sink ends the capture.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

}  // namespace foundation
