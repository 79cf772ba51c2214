#pragma once

#include <cstdint>

#include "servicecore/source/KRTClientCallbacks.h"
#include "servicecore/source/QVCoreCallbacks.h"

class QVCore;

// The bridge from the core's 75-slot event table to the client's 71-slot table. Each core slot
// holds a forwarder that does the core's own work for the event (login state, message-version
// confirmation, file post-processing, log upload, address bookkeeping) and then calls its client
// slot when that is set. Forwarders run on the thread of the event's source and take no lock.

// Keeps a copy of the client's table; the forwarders read the newest copy. A copy stays valid
// for threads still reading it until krt_clear_client_callbacks.
void krt_set_client_callbacks(const KRTClientCallbacks& table);
const KRTClientCallbacks& krt_client_callbacks();
// Forgets every copy (tests; no core thread may run).
void krt_clear_client_callbacks();

// The core's table as initialize hands it to the core: every slot a forwarder but slot 63.
QVCoreCallbacks krt_core_callbacks();

// Line callback of the trace and of the media trace: passes each line to client slot 1.
void krt_trace_forwarder(int level, const char* line);

// Counts n received messages (at least 1); at the threshold asks the client for its newest
// stored version (core slot 53) and confirms it to the server. The confirm request's result, or
// 0 below the threshold. Runs on the response thread only.
int qvcore_confirm_message_version(QVCore* core, uint32_t n);
