#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The transport's trace. Every line goes, with its level, to one print hook: the core's print
// entry, installed while a transport runs. The eight levels are those of a SIP stack's trace and
// are all enabled; without a hook lines are dropped.

constexpr int kTraceFatal = 0;
constexpr int kTraceBug = 1;
constexpr int kTraceError = 2;
constexpr int kTraceWarning = 3;
constexpr int kTraceInfo1 = 4;
constexpr int kTraceInfo2 = 5;
constexpr int kTraceInfo3 = 6;
constexpr int kTraceInfo4 = 7;  // byte dumps

using TcpPrintHook = void (*)(const char* file, int line, int level, const char* format,
                              va_list args);

void tcp_trace_set_hook(TcpPrintHook hook);
// Removes the hook only while it is still `hook` (a later transport may have installed its own).
void tcp_trace_clear_hook(TcpPrintHook hook);

void tcp_trace_print(const char* file, int line, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Notes a block of bytes sent or received at the most verbose level: its length, never its
// contents.
void tcp_trace_bytes(const char* file, int line, const uint8_t* bytes, std::size_t count);

// TCP_TRACE(kTraceInfo1, "...") prints with the calling file's base name and line.
#define TCP_TRACE(level, ...) tcp_trace_print(__FILE__, __LINE__, level, __VA_ARGS__)
#define TCP_TRACE_BYTES(bytes, count) tcp_trace_bytes(__FILE__, __LINE__, bytes, count)
