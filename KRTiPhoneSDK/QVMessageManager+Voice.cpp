// Voice clips: recording, level reports, playback.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessageVoice.h"
#include "platform/foundation/files.h"
#include "servicecore/source/qverrors.h"

namespace {

// Records voice clips with a time limit and level reports, and plays them back one at a time.
// Recorder, player, timers and completion holders sit in one state object made on first use. A
// start arms two timers; a stop or the 60-second timer halts the recorder, and a deferred step
// then measures the file and sends the result to the main thread. Playback decodes the clip to a
// wave file, and the player's delegate brings its end back to the manager.
constexpr int64_t kVoiceRecording = 170005;
constexpr int64_t kVoiceTimedOut = 170006;
constexpr int64_t kVoiceNotRecording = 170007;
constexpr int64_t kVoiceTooShort = 170008;
constexpr int64_t kVoiceNoFile = 170011;
constexpr double kVoiceLimitSeconds = 60.0;
constexpr double kVoiceLevelSeconds = 0.01;
constexpr uint64_t kVoiceBytesPerSecond = 650;  // 13-byte frames, 50 a second
constexpr char kVoicePlayingFile[] = "tempPlaying.wav";

// Hands the player's end to the manager, which it does not keep alive.
class VoicePlayerDelegate : public media::AudioPlayerDelegate {
 public:
  explicit VoicePlayerDelegate(std::weak_ptr<QVMessageManagerImplement> manager) : manager_(std::move(manager)) {}
  void didFinishPlaying(media::AudioPlayer& player, bool successfully) override {
    if (const auto manager = manager_.lock()) manager->audioPlayerDidFinishPlaying(&player, successfully);
  }

 private:
  // Weak because the manager owns this delegate through its voice state; a strong pointer would
  // close a cycle and neither would be freed.
  std::weak_ptr<QVMessageManagerImplement> manager_;
};

// Whole seconds only, as the integer division drops the rest: 1950 bytes give 3, 1949 give 2, and
// less than 650 give 0.
void setClipDuration(QVVoiceMessageBody& body, uint64_t size) {
  body.setDuration(static_cast<int64_t>(size / kVoiceBytesPerSecond));
}

}  // namespace

QVMessageVoice::~QVMessageVoice() {
  // The recorder is a member, so it is destroyed after this body, once both timers have been
  // stopped.
  player.reset();
  foundation::stopTimer(decibelsTimer);
  foundation::stopTimer(recordTimer);
}

QVMessageVoice& QVMessageManagerImplement::voice() {
  if (!voice_) voice_ = std::make_shared<QVMessageVoice>();
  return *voice_;
}

double QVMessageManagerImplement::lowPassResults() const { return voice_ ? voice_->lowPassResults : 0; }

void QVMessageManagerImplement::startVoiceRecording(const std::shared_ptr<QVVoiceMessageBody>& body,
                                                    VoiceCompletion completion) {
  QVMessageVoice& state = voice();
  if (state.recorder.isRunning()) {
    // A second start leaves the running recording and its holder alone; the refused call gets its
    // own body back with the error.
    if (completion) {
      performBolockDelayOnCurThread([completion, body] { completion(QVError::errorWithCode(kVoiceRecording), body); });
    }
    return;
  }
  state.recorder.startRecord(body ? body->localPath() : std::string());
  auto holder = std::make_shared<QVInnerSendMsg>();
  holder->data = body;
  holder->setIDCompletionBlock(std::move(completion));
  state.recordMessage = holder;
  const auto weak = weakSelf<QVMessageManagerImplement>();
  foundation::stopTimer(state.recordTimer);
  foundation::stopTimer(state.decibelsTimer);
  // The timer carries its own holder, so a timeout reports on the recording it was set for,
  // whatever recordMessage points to by then. Both timers hold the manager weakly and do nothing
  // once it is gone.
  state.recordTimer = foundation::Timer::scheduled(kVoiceLimitSeconds, false, [weak, holder](foundation::Timer&) {
    if (const auto self = weak.lock()) self->onlyRecordingTimeOut(holder);
  });
  state.decibelsTimer = foundation::Timer::scheduled(kVoiceLevelSeconds, true, [weak](foundation::Timer&) {
    if (const auto self = weak.lock()) self->sendAmplitude();
  });
}

void QVMessageManagerImplement::stopVoiceRecording(VoiceCompletion completion) {
  QVMessageVoice& state = voice();
  foundation::stopTimer(state.recordTimer);
  foundation::stopTimer(state.decibelsTimer);
  const auto holder = state.recordMessage;
  // The stop's completion replaces the start's in the shared holder, so a stopped recording
  // answers the stop's caller; the start's completion serves for the timeout.
  if (holder) holder->setIDCompletionBlock(completion);
  if (state.recorder.isRunning() && holder) {
    state.recorder.stopRecord();
    performBolockDelayOnCurThread([weak = weakSelf<QVMessageManagerImplement>(), holder] {
      if (const auto self = weak.lock()) self->stopRecordingDelayed(holder);
    });
    return;
  }
  state.recorder.stopRecord();
  if (completion) {
    performBolockDelayOnCurThread([completion] { completion(QVError::errorWithCode(kVoiceNotRecording), nullptr); });
  }
}

void QVMessageManagerImplement::stopRecordingDelayed(const std::shared_ptr<QVInnerSendMsg>& holder) {
  const auto body = holder->data;
  int64_t result = kAnswerOk;
  const std::string path = body ? body->localPath() : std::string();
  // A non-empty path implies a body, which makes the dereference below valid; a null body ends as
  // kVoiceNoFile.
  if (!path.empty() && foundation::files::exists(path)) {
    const uint64_t size = foundation::files::size(path);
    // A 649-byte clip is reported as too short, yet still gets its duration, 0, and is handed back
    // with the error.
    if (size < kVoiceBytesPerSecond) result = kVoiceTooShort;
    setClipDuration(*body, size);
  } else {
    result = kVoiceNoFile;
  }
  if (const auto& completion = holder->getIDCompletionBlock()) {
    performBlockOnMainThread([completion, result, body] { completion(QVError::errorWithCode(result), body); });
  }
}

void QVMessageManagerImplement::onlyRecordingTimeOut(const std::shared_ptr<QVInnerSendMsg>& holder) {
  performBolockDelayOnCurThread([weak = weakSelf<QVMessageManagerImplement>(), holder] {
    if (const auto self = weak.lock()) self->recordingTimeOut(holder);
  });
  QVMessageVoice& state = voice();
  foundation::stopTimer(state.recordTimer);
  foundation::stopTimer(state.decibelsTimer);
  if (state.recorder.isRunning()) state.recorder.stopRecord();
}

void QVMessageManagerImplement::recordingTimeOut(const std::shared_ptr<QVInnerSendMsg>& holder) {
  const auto body = holder->data;
  if (const auto& completion = holder->getIDCompletionBlock()) {
    // A timeout still delivers the clip, with its duration filled in before the completion sees
    // the body: 39000 bytes give the full 60 seconds.
    if (body && !body->localPath().empty() && foundation::files::exists(body->localPath())) {
      setClipDuration(*body, foundation::files::size(body->localPath()));
    }
    performBlockOnMainThread([completion, body] { completion(QVError::errorWithCode(kVoiceTimedOut), body); });
  }
  // A recording started since then keeps its own holder.
  QVMessageVoice& state = voice();
  if (state.recordMessage == holder) state.recordMessage.reset();
}

void QVMessageManagerImplement::sendAmplitude() {
  QVMessageVoice& state = voice();
  if (!state.recorder.isRunning()) return;
  // Decibels to linear amplitude: 0 dB gives 1, -20 dB gives 0.1.
  const double amplitude = std::pow(10.0, 0.05 * state.recorder.peakPowerDb());
  // Each report moves the level 5% of the way to the new peak, which damps single spikes: from 0,
  // steady peaks of 1 give 0.05, then 0.0975, and pass one half at the fourteenth report.
  state.lowPassResults = 0.05 * amplitude + 0.95 * state.lowPassResults;
  const auto facade = device();
  const auto delegate = facade ? facade->delegate() : nullptr;
  if (state.recorder.isRunning() && delegate) delegate->onRecordingAmplitude(state.lowPassResults);
}

void QVMessageManagerImplement::playVoiceMessage(const std::shared_ptr<QVVoiceMessageBody>& body,
                                                 PlayCompletion completion) {
  QVMessageVoice& state = voice();
  // The old player stops first, because the new clip's wave goes to the same temporary file the
  // old one was opened on.
  if (state.player) {
    state.player->stop();
    state.player.reset();
  }
  const std::string path = body ? body->localPath() : std::string();
  if (path.empty() || !foundation::files::exists(path)) {
    if (completion) performBolockDelayOnCurThread([completion] { completion(QVError::errorWithCode(kVoiceNoFile)); });
    return;
  }
  const auto clip = foundation::files::read(path);
  if (!clip) return;
  const auto wave = qvamr::decodeToWave(*clip);
  if (!wave) return;
  const std::string wavePath = foundation::files::tmpDir() + "/" + kVoicePlayingFile;
  if (!foundation::files::writeAtomic(wavePath, *wave)) return;
  state.player = media::AudioPlayer::withContentsOf(wavePath);
  if (!state.player) return;
  if (!state.playerDelegate) state.playerDelegate = std::make_shared<VoicePlayerDelegate>(weakSelf<QVMessageManagerImplement>());
  state.player->setDelegate(state.playerDelegate);
  auto holder = std::make_shared<QVInnerSendMsg>();
  holder->setErrorBlock(std::move(completion));
  state.playVoiceMessage = holder;
  state.player->prepareToPlay();
  state.player->play();
}

void QVMessageManagerImplement::audioPlayerDidFinishPlaying(const void* player, bool successfully) {
  QVMessageVoice& state = voice();
  // A late report from a player already replaced is ignored, so it can't use up the new clip's
  // completion.
  if (player != state.player.get()) return;
  const auto holder = std::exchange(state.playVoiceMessage, nullptr);
  if (successfully && holder && holder->getErrorBlock()) {
    performBlockOnMainThread([completion = holder->getErrorBlock()] { completion(QVError::errorWithCode(kAnswerOk)); });
  }
}

bool QVMessageManagerImplement::stopPlayingVoiceMessage() {
  QVMessageVoice& state = voice();
  // Dropped before the stop, so an end reported by the stopped player finds no holder and the
  // completion stays uncalled.
  state.playVoiceMessage.reset();
  if (state.player) state.player->stop();
  return true;
}
