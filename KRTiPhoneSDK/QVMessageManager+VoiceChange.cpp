// Voice change of a clip: decode, SoundTouch, encode, in the background.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVSountTouchConfig.h"
#include "KRTiPhoneSDK/QVVoiceChanger.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/files.h"
#include "servicecore/source/qverrors.h"

namespace {

// Rewrites a voice clip with changed tempo, pitch or rate. The request is checked on the calling
// thread, and a refusal answers through a delayed completion. A valid one goes to a global
// background queue, where the source is decoded, altered, encoded again and written to the target;
// the outcome returns on the main queue with the config.
constexpr int64_t kChangeFileError = 170011;
constexpr const char* kChangeNoPathsText = "源或目标声音文件为空";
constexpr const char* kChangeNoSourceText = "源文件不存在";
constexpr const char* kChangeNothingText = "转换声音配置为空";
constexpr const char* kChangeUnreadableText = "arm源文件数据为空";
constexpr const char* kChangeNotAmrText = "arm数据为空";
constexpr const char* kChangeNotWrittenText = "目标文件保存失败";

// The job itself, on a background queue: the result error.
QVError changeClip(const std::string& source, const std::string& target, const qvamr::VoiceChange& change) {
  const auto clip = foundation::files::read(source);
  if (!clip) return QVError(kQVErrorEmptyValue, kChangeUnreadableText);
  const auto wave = qvamr::decodeToWave(*clip);
  if (!wave) return QVError(kQVErrorEmptyValue, kChangeNotAmrText);
  const std::string pcm = qvamr::changeVoice(*wave, change);
  // The source is already in memory, so the target may be the same path. Removing the old target
  // before encoding means a failed encode leaves no earlier clip to pass for the result.
  if (foundation::files::exists(target)) foundation::files::remove(target);
  const auto changed = qvamr::encodePcm(pcm);
  QVError error = QVError::errorWithCode(kAnswerOk);
  if (!changed || !foundation::files::writeAtomic(target, *changed)) {
    error.setErrorCode(kChangeFileError);
    error.setErrorDescription(kChangeNotWrittenText);
  }
  return error;
}

}  // namespace

void QVMessageManagerImplement::changeVoiceWithSoundConfig(const std::shared_ptr<QVSountTouchConfig>& config,
                                                           SoundConfigCompletion completion) {
  // Can capture by reference because it runs within this call; the block it queues outlives the
  // call and copies what it needs.
  auto refuse = [&](QVError error) {
    if (completion) performBolockDelayOnCurThread([completion, config, error] { completion(error, config); });
  };
  if (!config || config->srcVoice().empty() || config->dstVoice().empty()) {
    return refuse(QVError(kQVErrorEmptyValue, kChangeNoPathsText));
  }
  if (!foundation::files::exists(config->srcVoice())) return refuse(QVError(kChangeFileError, kChangeNoSourceText));
  // One non-zero setting is enough: a pitch of 3 with the others at 0 goes on.
  if (config->rate() == 0 && config->tempoChange() == 0 && config->pitch() == 0) {
    return refuse(QVError(kQVErrorEmptyValue, kChangeNothingText));
  }
  const qvamr::VoiceChange change{config->tempoChange(), config->pitch(), config->rate()};
  // Paths and settings are copied now, so later edits to config don't reach the job. The lambda is
  // mutable because moving from const captures would only copy, and the last release could then
  // happen on this queue.
  dispatch::Queue::global().async(
      [source = config->srcVoice(), target = config->dstVoice(), change, config,
       completion = std::move(completion)]() mutable {
        QVError error = changeClip(source, target, change);
        // The completion and what it holds go back to the main thread with the result.
        dispatch::Queue::main().async([completion = std::move(completion), config = std::move(config),
                                       error = std::move(error)] {
          if (completion) completion(error, config);
        });
      });
}
