#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// The core trace: one printer for the core, the call layer and the file client. Each line is
// "MMDD hh:mm:ss mmm <file:line> " (local time, the caller's source base name, its line number
// left-aligned in four columns) followed by the message, at most 2046 characters, and goes to
// standard output, to the line callback and to the trace file.
//
// Thread safety: any thread may print. One process-lifetime lock serialises formatting, the three
// outputs and every change of the trace file, so lines never interleave and a file is never
// closed under a writer.

// QV_TRACE("format", ...) prints with the calling file's base name and line.
#define QV_TRACE(...) qv_trace_print(__FILE__, __LINE__, __VA_ARGS__)

constexpr int kTraceLineMax = 2046;

void qv_trace_print(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The print entry of the transport: formats into 2047 bytes, then prints "%s\n". Level unused.
void qv_transport_print(const char* file, int line, int level, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Receives every printed line (without a newline) while the trace is on. Called under the trace
// lock: it must not print to the trace itself.
using QVTraceLineCallback = void (*)(int level, const char* line);
void qv_trace_set_line_callback(QVTraceLineCallback callback);

bool qv_trace_enabled();
int32_t qv_trace_level();

// Opens the stored trace file for appending (creating it when needed); only while the trace is
// on. An open file is closed first.
void qv_trace_file_open();
// Closes the trace file and forgets its path (trace off, log upload).
void qv_trace_file_close();
// Closes the trace file but keeps the path, so the next switch-on reopens it (core release).
void qv_trace_file_detach();
bool qv_trace_file_is_open();
std::string qv_trace_file_path();

// What the log upload sends and when: log file 1 is the core trace file, 2 and 3 are log files
// of the client.
struct QVLogUploadSettings {
  std::string logFiles[3];
  int32_t policy = 0;
  int64_t deadline = 0;
};
QVLogUploadSettings qv_log_upload_settings();
void qv_set_log_upload_schedule(int32_t policy, int64_t deadline);

// The media engine's trace file: "qvmediaConsole.log" beside the core trace file.
std::string qv_media_trace_path();

// The trace half of the client's setTraceFlag: switch, level, policy, file and log paths, the
// deadline and the media trace path; opens or closes the trace file.
void qv_trace_configure(bool enable, const char* logPath, int32_t level, const char* logPath2,
                        const char* logPath3, int32_t policy, int64_t timeOutStamp);

// Stands in for a password, key or token in a trace line: "" for none, else a fixed mask.
const char* qv_trace_secret(const char* secret);

// Back to the process-start state: off, no file, no path, no callback (tests).
void qv_trace_reset();
