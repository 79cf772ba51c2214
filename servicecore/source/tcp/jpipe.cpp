#include "servicecore/source/tcp/jpipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

jpipe_t* jpipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
  return new jpipe_t{{ends[0], ends[1]}};
}

int jpipe_close(jpipe_t* pipe) {
  if (!pipe) return -1;
  close(pipe->pipes[0]);
  close(pipe->pipes[1]);
  delete pipe;
  return 0;
}

int jpipe_write(jpipe_t* pipe, const void* buffer, int count) {
  if (!pipe) return -1;
  return static_cast<int>(write(pipe->pipes[1], buffer, static_cast<std::size_t>(count)));
}

int jpipe_read(jpipe_t* pipe, void* buffer, int count) {
  if (!pipe) return -1;
  return static_cast<int>(read(pipe->pipes[0], buffer, static_cast<std::size_t>(count)));
}

int jpipe_get_read_descr(const jpipe_t* pipe) { return pipe ? pipe->pipes[0] : -1; }
