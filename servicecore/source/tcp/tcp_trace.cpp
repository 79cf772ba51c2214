#include "servicecore/source/tcp/tcp_trace.h"

#include <atomic>

namespace {

std::atomic<TcpPrintHook> printHook{nullptr};

// One trace line holds 2046 characters; three per byte.
constexpr std::size_t kDumpBytesMax = 2046 / 3;

void print(TcpPrintHook hook, const char* file, int line, int level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void print(TcpPrintHook hook, const char* file, int line, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  hook(file, line, level, format, args);
  va_end(args);
}

}  // namespace

void tcp_trace_set_hook(TcpPrintHook hook) { printHook.store(hook); }

void tcp_trace_clear_hook(TcpPrintHook hook) { printHook.compare_exchange_strong(hook, nullptr); }

void tcp_trace_print(const char* file, int line, int level, const char* format, ...) {
  TcpPrintHook hook = printHook.load();
  if (!hook) return;
  va_list args;
  va_start(args, format);
  hook(file, line, level, format, args);
  va_end(args);
}

void tcp_trace_bytes(const char* file, int line, const uint8_t* bytes, std::size_t count) {
  TcpPrintHook hook = printHook.load();
  if (!hook || count == 0) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[kDumpBytesMax * 3 + 1];
  const std::size_t shown = count < kDumpBytesMax ? count : kDumpBytesMax;
  char* out = text;
  for (std::size_t i = 0; i < shown; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0xf];
    *out++ = ' ';
  }
  *out = '\0';
  print(hook, file, line, kTraceInfo4, "%s", text);
}
