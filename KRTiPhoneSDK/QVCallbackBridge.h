#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVResultDictionary.h"
#include "servicecore/source/KRTClientCallbacks.h"

class QVDevice;

// The client's table of the core's events: what start-up hands to the core's initialize. Slots
// whose area is not built yet stay empty, and the core skips them.
KRTClientCallbacks qvClientCallbacks();

// The road of a core event. A slot function, on a core thread, copies its arguments and queues
// a work item with onParseQueue; the item decodes them into a result dictionary and hands it to
// the facade's handler with onMainThread. The parse queue is serial and nothing on the road
// waits, so events reach the main thread in the order the core delivered them.
namespace qvbridge {

using Handler = void (QVDevice::*)(const QVResultDictionary&);

// Nothing while no facade exists (before start-up, from the start of shut-down); otherwise
// queues `work` on its parse queue. The item does not run when the facade is gone by then.
// Any thread.
void onParseQueue(std::function<void(QVDevice&)> work);

// Hands `result` to the facade's `handler` on the main loop without waiting; dropped when the
// facade is gone by then. From parse-queue items.
void onMainThread(QVDevice& device, Handler handler, QVResultDictionary result);

// A text the core hands to a slot (null counts as empty), as the facade keeps it: UTF-8 as it
// came, and each byte that is not UTF-8 taken as the character of the same number (Latin-1).
// The core copies names and texts that other users set into its JSON byte for byte; this way
// one such text costs its own characters, never the whole answer it came in. Any thread.
std::string coreText(const char* text);
std::string coreText(std::string_view bytes);

}  // namespace qvbridge
