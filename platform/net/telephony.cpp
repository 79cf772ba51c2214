#include "platform/net/telephony.h"

#include <mutex>
#include <vector>

#include "platform/base/dispatch.h"
#include "platform/foundation/shared.h"

namespace net {
namespace {

// The telephony side of the stand-in; dropped with the shared instances.
struct TelephonyWorld {
  std::mutex mutex;
  std::string radioAccessTechnology;
  std::vector<std::weak_ptr<CallCenter>> centres;
};

TelephonyWorld& telephony() { return *foundation::Shared<TelephonyWorld>::instance(); }

}  // namespace

std::string TelephonyNetworkInfo::currentRadioAccessTechnology() const {
  auto& world = telephony();
  std::lock_guard lock(world.mutex);
  return world.radioAccessTechnology;
}

void TelephonyNetworkInfo::setRadioAccessTechnologyForTest(std::string technology) {
  auto& world = telephony();
  std::lock_guard lock(world.mutex);
  world.radioAccessTechnology = std::move(technology);
}

void CallCenter::setCallEventHandler(Handler handler) {
  {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  auto& world = telephony();
  std::lock_guard lock(world.mutex);
  std::erase_if(world.centres, [this](const auto& weak) {
    auto centre = weak.lock();
    return !centre || centre.get() == this;
  });
  world.centres.push_back(weakSelf<CallCenter>());
}

CallCenter::Handler CallCenter::handler() const {
  std::lock_guard lock(mutex_);
  return handler_;
}

void CallCenter::simulateCall(const PhoneCall& call) {
  std::vector<std::weak_ptr<CallCenter>> centres;
  {
    auto& world = telephony();
    std::lock_guard lock(world.mutex);
    centres = world.centres;
  }
  for (const auto& weak : centres) {
    dispatch::Queue::global().async([weak, call] {
      auto centre = weak.lock();
      if (!centre) return;
      if (auto handler = centre->handler()) handler(call);
    });
  }
}

}  // namespace net
