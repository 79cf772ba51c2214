#include "servicecore/source/tcp/tcp_trace.h"

#include <atomic>

namespace {

std::atomic<TcpPrintHook> printHook{nullptr};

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

void tcp_trace_bytes(const char* file, int line, const uint8_t*, std::size_t count) {
  TcpPrintHook hook = printHook.load();
  if (!hook || count == 0) return;
  // The count alone: the bytes hold message texts, passwords and link ids, which the trace must
  // never show, and a hex dump shows them as plainly as the text would.
  print(hook, file, line, kTraceInfo4, "%zu bytes", count);
}
