#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Thread, mutex and time helpers shared by the core, the call layer and the file client.
// They keep no state; every one may be called from any thread. Time comes from the process
// clock (foundation::clock()), so tests move it by hand.

using QVThread = pthread_t;
using QVMutex = pthread_mutex_t;

// Starts start(argument) on a new joinable thread with default attributes. Returns the handle,
// or 0 when the thread could not be started (logged). The priority is accepted for the callers'
// sake; every thread runs with the default policy.
QVThread CreateWorkerThread(void* argument, void* (*start)(void*), int32_t priority);
// Waits for a thread of CreateWorkerThread to end. A handle of 0 is ignored. Called on that
// thread itself, it detaches it instead (its end then frees it). Returns the system result.
int JoinWorkerThread(QVThread thread);

// Default (non-recursive) mutexes; each returns the system result.
int MutexInit(QVMutex* mutex);
int MutexDestroy(QVMutex* mutex);
int MutexLock(QVMutex* mutex);
int MutexUnlock(QVMutex* mutex);

// Sleeps on the process clock; 0, or -1 when the clock was shut down first.
int SleepMicroseconds(int32_t microseconds);

// Whole seconds since 1970 on the process clock (what time(NULL) gives on the system clock).
int64_t GetTimeSeconds();
// Whole seconds on the process clock's steady reading, from an arbitrary origin: for intervals,
// which a change of the system's time must neither stretch nor cut.
int64_t GetSteadySeconds();

struct TimeOfDay {
  int32_t seconds = 0;       // low 32 bits of the seconds since 1970
  int32_t microseconds = 0;  // 0..999999
};
// Wall-clock milliseconds: seconds * 1000 + microseconds / 1000. Fills *split when given.
uint64_t GetTimeOfDayMs(TimeOfDay* split = nullptr);

// Local time as the 14 digits "%04d%02d%02d%02d%02d%02d" and a NUL; buffer holds 15 bytes.
void GetTimeStampText(char* buffer);

// Copies the part of path after its last '/' (all of it when there is none) into destination,
// strncpy-style: at most length bytes, the rest NUL-filled. A name of length characters or more
// is left without a terminator, so callers pass a length larger than any name they expect.
char* GetFileBaseName(char* destination, const char* path, std::size_t length);

// A C text (null counts as empty) as the core's fixed character fields keep it: its first max
// bytes.
std::string CopyLimited(const char* text, std::size_t max);
