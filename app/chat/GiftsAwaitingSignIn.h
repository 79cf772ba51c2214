#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "platform/base/object.h"

// The messages of paid gifts given while the communication sign-in is under way. Each is stored
// and listed as sending at once, and handed to the client when the sign-in ends, whatever screen
// is open then (the chat it was given in may be gone): after a successful sign-in it goes; after
// a failed one the client refuses it as any text sent logged out, and it shows failed. The end is
// the sign-in's answer: a report that a login is being sent, a refusal as pending or a login that
// a newer one replaced ends nothing. Process-wide; main thread.
class GiftsAwaitingSignIn : public foundation::Object {
  FOUNDATION_CLASS(GiftsAwaitingSignIn)

 public:
  static std::shared_ptr<GiftsAwaitingSignIn> sharedInstance();
  ~GiftsAwaitingSignIn() override;
  void didInit() override;

  // A sign-in started while the client was not signed in: gifts wait for its end.
  void signInStarted() { waiting_ = true; }
  bool isWaiting() const { return waiting_; }
  // The gift text's message to `to`, stored and in state sending; it goes with the sign-in's end.
  std::shared_ptr<QVMessage> hold(const std::string& text, const std::string& to, const std::string& userData);
  // Puts the held messages in place of the entries loaded from the store for them, so that a
  // chat opened again shows the very message that goes (its id and state follow the send).
  void showHeldIn(std::vector<std::shared_ptr<QVMessage>>& listed) const;

 private:
  void signInEnded();

  bool waiting_ = false;
  std::vector<std::shared_ptr<QVMessage>> held_;
};
