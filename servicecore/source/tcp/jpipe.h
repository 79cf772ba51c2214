#pragma once

// A pipe that wakes a thread waiting in select. Both ends are non-blocking: a wake-up that
// finds the pipe full is dropped, which does no harm, since the reader is about to wake anyway
// and drains what it finds.
struct jpipe_t {
  int pipes[2];
};

// A new pipe, or null when the system refuses one.
jpipe_t* jpipe();
// Closes both ends and frees the pipe: 0, or -1 for null.
int jpipe_close(jpipe_t* pipe);
// The result of write() on the write end; -1 for null.
int jpipe_write(jpipe_t* pipe, const void* buffer, int count);
// The result of read() on the read end; -1 for null.
int jpipe_read(jpipe_t* pipe, void* buffer, int count);
// The descriptor to wait on for reading; -1 for null.
int jpipe_get_read_descr(const jpipe_t* pipe);
