/*
 * Sets and lets go of a pending request's completions so that whatever they captured is destroyed
 * on the main thread. The setters and the destructor both pass the old functions to
 * qvReleaseOnMainThread, and the fields are emptied or refilled before that hand-over.
 */
#include "KRTiPhoneSDK/QVCallBackBlock.h"

#include <utility>

#include "KRTiPhoneSDK/QVMainThread.h"

namespace {

// A replaced completion is let go on the main thread like every other.
template <class Completion>
void replaceCompletion(Completion& field, Completion completion) {
  // The exchange stores the new completion first, so the field is already valid when the old one
  // is destroyed.
  qvReleaseOnMainThread(std::exchange(field, std::move(completion)));
}

}  // namespace

QVCallBackBlock::~QVCallBackBlock() {
  argv1.reset();
  argv2.reset();
  argv3.reset();
  releaseBlocksOnMainThread();
}

void QVCallBackBlock::setErrorCompletion(ErrorCompletion completion) {
  replaceCompletion(errorCompletion_, std::move(completion));
}
void QVCallBackBlock::setOneIntCompletion(OneIntCompletion completion) {
  replaceCompletion(oneIntCompletion_, std::move(completion));
}
void QVCallBackBlock::setOneObjectCompletion(OneObjectCompletion completion) {
  replaceCompletion(oneObjectCompletion_, std::move(completion));
}
void QVCallBackBlock::setTwoObjectCompletion(TwoObjectCompletion completion) {
  replaceCompletion(twoObjectCompletion_, std::move(completion));
}

bool QVCallBackBlock::hasCompletion() const {
  return errorCompletion_ || oneIntCompletion_ || oneObjectCompletion_ || twoObjectCompletion_;
}

void QVCallBackBlock::releaseBlocksOnMainThread() {
  if (!hasCompletion()) return;
  // One bundle carries all four shapes across in a single hand-over. The exchanges leave the
  // fields empty, so a later call, such as the destructor's after an explicit release, returns at
  // the check above.
  struct Completions {
    ErrorCompletion error;
    OneIntCompletion oneInt;
    OneObjectCompletion oneObject;
    TwoObjectCompletion twoObject;
  };
  qvReleaseOnMainThread(Completions{std::exchange(errorCompletion_, nullptr),
                                    std::exchange(oneIntCompletion_, nullptr),
                                    std::exchange(oneObjectCompletion_, nullptr),
                                    std::exchange(twoObjectCompletion_, nullptr)});
}
