#pragma once

#include <functional>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/KRTiPhoneSDK/peer_process_fixture.h"

// The sending side of TwoClients, for the tests that need messages from another client: in a
// child process it logs in as kAccount and sends kPeer the texts twoClientsText(1...count), one
// at a time, through the service on the port its environment names.
inline constexpr const char* kTwoClientsSenderFilter = "TwoClientsSender.SendsEveryMessageInTurn";
inline constexpr const char* kTwoClientsPortVariable = "VELQO_TWO_CLIENTS_PORT";
inline constexpr const char* kTwoClientsCountVariable = "VELQO_TWO_CLIENTS_COUNT";
std::string twoClientsText(int n);

// One side of a test with two clients: this process's facade over the loopback service, the
// other client in peer_, a child process (the core and the media engine are one per process).
class TwoClientsTest : public DeviceTest {
 protected:
  // The peer goes first: after a failed assertion it may still be sending or calling, and the
  // service and core below would wait for it. The media engine's set-up goes last.
  void TearDown() override;

  // The real call control and the voice engine (with `video`, that video engine too), their
  // media over `environment` bound to 127.0.0.1. For SetUp, after DeviceTest's.
  void useRealCalls(mediaengine::Environment environment, std::function<mediaengine::VideoEngine*()> video = {});
  // The same for voice alone, on the file audio device (silence in, nothing kept out).
  void useRealVoiceCalls();

  // Logs the facade in as `account`, with `delegate` (when there is one) as its delegate, and
  // expects 200.
  void logInAs(const char* account, const char* token, const std::shared_ptr<QVDeviceDelegate>& delegate);

  // Drives the facade until `done` as driveUntil does; false when `seconds` of real time passed.
  virtual bool drive(const std::function<bool()>& done, double seconds) { return driveUntil(h(), done, seconds); }

  PeerProcess peer_;

 private:
  bool realCalls_ = false;
};
