#pragma once

// The four wake-up pipes of the link's threads: the transport's receive thread, the service
// manager's request and response threads, and the call state machine's event thread. Each
// waiting thread sleeps in select on its pipe; whoever queues work for it writes the pipe.
//
// A pipe is made on first use and lives to process end: the threads that wait on them outlive
// any one transport, and a descriptor closed under a waiting thread could be reused by anything.
// Any thread may call any of these.

// Makes any pipe that does not exist yet: 0, or -1 when one cannot be made.
int transport_open_pipes();

// Wake-ups: the result of the write, or -2 when the pipe does not exist.
int _eXosip_wakeup();    // the receive thread
int tool_wakeup();       // the request thread
int tool_1_wakeup();     // the response thread
int tool_call_wakeup();  // the call event thread

// Waits until the pipe is written or the time passes (either value -1: no limit), then drains
// it. The result of select: > 0 woken, 0 time-out, -1 error; -2 when the pipe does not exist.
int tool_select(int seconds, int microseconds);
int tool_1_select(int seconds, int microseconds);
int tool_call_select(int seconds, int microseconds);

// The receive thread's side of its pipe: the descriptor to wait on (-1 when the pipe does not
// exist), and the drain after a wake.
int eXosip_wakeup_read_descr();
void eXosip_wakeup_drain();
