#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

#include "KRTiPhoneSDK/QVError.h"

// Receiver of upload and download progress; declared with the message manager's sending.
class QVProgressDelegate;

// The record of one pending request: made by the operation that asked the core, kept in
// QVShareData under the request's client sequence number, finished by the handler of its
// answer. A request fills exactly one completion shape; each handler calls the shape its answer
// has. The request's own objects (a message, a group id, an account) ride along in argv1-argv3.
// Whatever thread lets the record go, its completions are let go on the main thread. One thread
// at a time: the requester until it stores the record, the main thread afterwards.
class QVCallBackBlock {
 public:
  using ErrorCompletion = std::function<void(const QVError&)>;
  using OneIntCompletion = std::function<void(const QVError&, int64_t)>;
  using OneObjectCompletion = std::function<void(const QVError&, const std::any&)>;
  using TwoObjectCompletion = std::function<void(const QVError&, const std::any&, const std::any&)>;

  QVCallBackBlock() = default;
  QVCallBackBlock(const QVCallBackBlock&) = delete;
  QVCallBackBlock& operator=(const QVCallBackBlock&) = delete;
  // Lets go of argv1-argv3 first, then hands the completions to the main thread.
  ~QVCallBackBlock();

  const ErrorCompletion& errorCompletion() const { return errorCompletion_; }
  void setErrorCompletion(ErrorCompletion completion);
  const OneIntCompletion& oneIntCompletion() const { return oneIntCompletion_; }
  void setOneIntCompletion(OneIntCompletion completion);
  const OneObjectCompletion& oneObjectCompletion() const { return oneObjectCompletion_; }
  void setOneObjectCompletion(OneObjectCompletion completion);
  const TwoObjectCompletion& twoObjectCompletion() const { return twoObjectCompletion_; }
  void setTwoObjectCompletion(TwoObjectCompletion completion);
  // Some completion is set: only such records are worth keeping.
  bool hasCompletion() const;

  std::any argv1;
  std::any argv2;
  std::any argv3;
  std::weak_ptr<QVProgressDelegate> progressDelegate;
  // The result so far is the core's stand-in for the server's answer (a time-out, a clearing at a
  // login): the server's own answer may still come.
  bool standInAnswered = false;

  // Moves the completions out (error, one-integer, one-object, two-object) and lets them go on
  // the main thread.
  void releaseBlocksOnMainThread();

 private:
  ErrorCompletion errorCompletion_;
  OneIntCompletion oneIntCompletion_;
  OneObjectCompletion oneObjectCompletion_;
  TwoObjectCompletion twoObjectCompletion_;
};
