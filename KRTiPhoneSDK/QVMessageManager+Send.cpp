// Sending chat messages, and the send reports that finish them.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"
#include "platform/foundation/uuid.h"
#include "platform/media/video_asset.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

// Sends text, location and file messages and later settles each one from the core's send reports.
// sendMessage stamps and checks the message through beginSend, then sends text itself or hands
// files to uploadMessageFile; refusals go through failSend. An accepted send with a completion
// gets a record from messageRecord, and its id becomes the link id and client number joined by a
// bar. onMessageSendReport finds that record and sets the final state. The record's completion and
// its standInAnswered flag decide whether a further report still counts.
constexpr int64_t kSendNotLoggedIn = 170003;
constexpr int64_t kSendTextTooLong = 170001;
// Both limits count UTF-16 units and are inclusive: a receiver of 64 units passes and one of 65 is
// refused.
constexpr std::size_t kSendReceiverMaxLength = 64;
constexpr std::size_t kSendTextMaxLength = 2048;
// How long a finished send's record stays findable (late progress reports).
constexpr double kSendRecordKeptSeconds = 30.0;
// How long a send that the core's stand-in answer failed waits for the server's own: as long as
// the core recognises a late answer.
constexpr double kSendLateAnswerKeptSeconds = 600.0;
// The send-report kind of a record whose argv1 is a number and whose completion takes argv2.
constexpr int64_t kSendReportNumberedKind = 22;

constexpr const char* kSendNotLoggedInText = "未登录到云平台";
constexpr const char* kSendNoReceiverText = "接收者为空";
constexpr const char* kSendReceiverTooLongText = "接收者账号长度超过64位";
constexpr const char* kSendTextTooLongText = "发送文本内容超过2048字符";
constexpr const char* kSendNoFileText = "文件路径为空";
constexpr const char* kSendWrongTypeText = "确认传入的类型是否正确";
// The first number is the core's result, the second the client number, which is 0 if none was
// assigned.
constexpr const char* kSendRefusedFormat = "发送消息失败,%d|%d";
constexpr const char* kSendReportFailedText = "消息发送回调失败";

// An ordinary chat message's upload, as against the customer-service desk's.
constexpr int32_t kSendUploadKindChat = 1;

// What the file server is told of a video: "<width>x<height>" and the rotation in degrees; empty
// and 0 without a video track.
struct VideoShape {
  std::string resolution;
  int32_t rotation = 0;
};

VideoShape videoShape(const std::string& path) {
  const auto track = media::VideoAsset::firstVideoTrack(path);
  if (!track) return {};
  VideoShape shape;
  // Compares exactly, so only pure quarter turns are recognised. An unrotated, scaled or slanted
  // track matches none of the three and keeps rotation 0.
  const auto is = [&](double a, double b, double c, double d) {
    return track->a == a && track->b == b && track->c == c && track->d == d;
  };
  if (is(0, 1, -1, 0)) shape.rotation = 90;
  if (is(0, -1, 1, 0)) shape.rotation = 270;
  if (is(-1, 0, 0, -1)) shape.rotation = 180;
  // The size is the stored one and is not swapped for the rotation: a 1920 by 1080 track turned by
  // 90 degrees is reported as "1920x1080" with 90.
  shape.resolution = foundation::format("%dx%d", static_cast<int>(track->naturalWidth), static_cast<int>(track->naturalHeight));
  return shape;
}

// The text a text or location body goes out with.
std::string sendText(const QVMessageBody& body) {
  if (const auto* text = dynamic_cast<const QVTextMessageBody*>(&body)) return text->text();
  // The reference cast throws std::bad_cast for any other body, so the caller must let only text
  // and location bodies in.
  const auto& location = dynamic_cast<const QVLocationMessageBody&>(body);
  foundation::Value place = foundation::Value::object();
  place["lat"] = location.coordinate().latitude;
  place["lon"] = location.coordinate().longitude;
  place["title"] = location.title();
  // The length limit in sendMessage is measured on this JSON, so the coordinates and the layout
  // count as well as the title.
  return foundation::json::pretty(place);
}

}  // namespace

// Stamps the message before the checks, so even a refused one has an id, a sender and a state.
// Returns the reason for refusal, or nothing when the send may go on.
std::optional<QVError> QVMessageManagerImplement::beginSend(const std::shared_ptr<QVMessage>& message) {
  // Seconds become whole milliseconds: 1.5 gives "1500". This id is provisional and is replaced
  // once the core accepts a send that has a completion.
  const auto nowMs = static_cast<long long>(foundation::clock().now() * 1000);
  message->setMessageId(foundation::format("%lld", nowMs));
  message->setFrom(senderName());
  message->setMessageState(kQVMessageStateSending);
  const auto facade = device();
  if (!facade || !facade->isRegisted()) return QVError(kSendNotLoggedIn, kSendNotLoggedInText);
  if (message->to().empty()) return QVError(kQVErrorEmptyValue, kSendNoReceiverText);
  // An overlong receiver has the same error code as an empty one; only the text tells them apart.
  if (foundation::text::utf16Length(message->to()) > kSendReceiverMaxLength) {
    return QVError(kQVErrorEmptyValue, kSendReceiverTooLongText);
  }
  return std::nullopt;
}

// The message stays in the sending state until the delayed closure runs, which marks it failed
// even when there is no completion. The id is returned at once, so sendMessage can return the
// result of this call directly.
std::string QVMessageManagerImplement::failSend(const std::shared_ptr<QVMessage>& message,
                                                const SendCompletion& completion, QVError error, bool withMessage) {
  performBolockDelayOnCurThread([message, completion, error = std::move(error), withMessage] {
    message->setMessageState(kQVMessageStateFailed);
    if (completion) completion(error, withMessage ? message : nullptr);
  });
  return message->messageId();
}

std::string QVMessageManagerImplement::sendMessage(const std::shared_ptr<QVMessage>& message,
                                                   std::weak_ptr<QVProgressDelegate> progress,
                                                   SendCompletion completion) {
  // Nothing can be stamped or handed back, so the completion is not called; the empty id is the
  // only sign.
  if (!message) return {};
  const std::shared_ptr<QVMessageBody> body = message->messageBody();
  // 0 stands for no body. It must not equal a handled body type, because both branches below
  // dereference the body.
  const int64_t bodyType = body ? body->messageBodyType() : 0;
  auto fail = [&](QVError error, bool withMessage = true) {
    return failSend(message, completion, std::move(error), withMessage);
  };
  // Must come before the branches, since it sets the state and the provisional id. It also refuses
  // when there is no device, which is why facade is not tested again below.
  if (auto refusal = beginSend(message)) return fail(std::move(*refusal));
  const auto facade = device();
  const std::string& userData = message->userData();

  if (bodyType == kQVMessageBodyText || bodyType == kQVMessageBodyLocation) {
    const std::string text = sendText(*body);
    if (foundation::text::utf16Length(text) > kSendTextMaxLength) {
      return fail(QVError(kSendTextTooLong, kSendTextTooLongText));
    }
    uint32_t clientNo = 0;
    const int result = KRTClient::sendTextMessage(&clientNo, static_cast<int32_t>(bodyType), message->to().c_str(),
                                                  text.c_str(), userData.c_str());
    if (result == 0 && clientNo > 0) {
      if (completion) {
        QVShareData::sharedInstance()->setCallback(messageRecord(message, completion), clientNo);
        // The client number ties the id to this request: link id "ab" and number 57 give "ab|57".
        // Without a completion the message keeps its time-based id.
        message->setMessageId(foundation::format("%@|%d", facade->linkerid(), clientNo));
      }
      return message->messageId();
    }
    return fail(QVError(result, foundation::format(kSendRefusedFormat, result, clientNo)));
  }

  if (bodyType == kQVMessageBodyVoice || bodyType == kQVMessageBodyVideo || bodyType == kQVMessageBodyImage ||
      bodyType == kQVMessageBodyFile) {
    const auto& file = dynamic_cast<const QVFileMessageBody&>(*body);
    // The message is still marked failed, but the completion gets null in its place.
    if (file.localPath().empty()) return fail(QVError(kQVErrorEmptyValue, kSendNoFileText), false);
    int64_t wireType = bodyType;
    // Changes only the type that goes out; the body keeps its own.
    if (bodyType == kQVMessageBodyFile && !file.isCompress()) wireType = kQVMessageBodyFileUncompressed;
    uint32_t clientNo = 0;
    const int result = uploadMessageFile(message, file, wireType, userData, kSendUploadKindChat, std::move(progress),
                                         completion, clientNo);
    if (result == 0 && clientNo > 0) return message->messageId();
    return fail(QVError(result, foundation::format(kSendRefusedFormat, result, clientNo)));
  }
  // Reached by a message without a body and by any type that neither branch handles.
  return fail(QVError(kQVErrorWrongType, kSendWrongTypeText));
}

// Starts the upload and returns the core's result. It calls no completion on failure; the caller
// does that, using the result and the clientNo filled in here.
int QVMessageManagerImplement::uploadMessageFile(const std::shared_ptr<QVMessage>& message,
                                                 const QVFileMessageBody& file, int64_t wireType,
                                                 const std::string& userData, int32_t uploadKind,
                                                 std::weak_ptr<QVProgressDelegate> progress,
                                                 const SendCompletion& completion, uint32_t& clientNo) {
  const auto facade = device();
  if (!facade) return kErrNoCore;
  std::string fileId = foundation::uuid::make();
  // Leaves the 32 hex digits of a UUID's usual 36 characters.
  std::erase(fileId, '-');
  const VideoShape shape =
      file.messageBodyType() == kQVMessageBodyVideo ? videoShape(file.localPath()) : VideoShape{};
  // Read once, so that the upload and the message id carry the same link id even if the device's
  // changes in between.
  const std::string linkId = facade->linkerid();
  const int result = KRTClient::uploadFile(
      &clientNo, nullptr, fileId.c_str(), facade->companyId().c_str(), facade->companyPwd().c_str(),
      file.localPath().c_str(), message->to().c_str(), userData.c_str(), static_cast<int32_t>(wireType), 0,
      uploadKind, linkId.c_str(), shape.resolution.c_str(), shape.rotation, false);
  // The progress delegate travels only in the record, so an upload without a completion reports no
  // progress either.
  if (result == 0 && clientNo > 0 && completion) {
    QVShareData::sharedInstance()->setCallback(messageRecord(message, completion, std::move(progress)), clientNo);
    message->setMessageId(foundation::format("%@|%d", linkId, clientNo));
  }
  return result;
}

// Also used by the downloads and the deletion. It holds the message strongly and the delegate
// weakly, so a pending request keeps the message alive but not the progress view.
std::shared_ptr<QVCallBackBlock> QVMessageManagerImplement::messageRecord(const std::shared_ptr<QVMessage>& message,
                                                                         SendCompletion completion,
                                                                         std::weak_ptr<QVProgressDelegate> progress) {
  auto record = std::make_shared<QVCallBackBlock>();
  record->argv1 = message;
  record->progressDelegate = std::move(progress);
  // Adapts a completion that takes a message to the record's general form; an object of another
  // type arrives as null. The wrapper itself is never empty, so callers must test their completion
  // first: an empty one would only fail when called.
  record->setOneObjectCompletion([completion = std::move(completion)](const QVError& error, const std::any& object) {
    const auto* held = std::any_cast<std::shared_ptr<QVMessage>>(&object);
    completion(error, held ? *held : nullptr);
  });
  return record;
}

// May call a message's completion twice. A time-out reports failure but keeps the completion; a
// second time-out or an error is then ignored, while a later success marks the message sent and
// calls it again.
void QVDevice::onMessageSendReport(const QVResultDictionary& result) {
  const auto registry = QVShareData::sharedInstance();
  const std::any& clientNo = result[kQVResultClientNo];
  const auto record = registry->getCallbackOfNSClientNo(clientNo);
  if (!record) return;
  const auto reason = qvValueOr<int32_t>(result[kQVResultReason]);
  // The pointer form of any_cast gives null on another type and does not throw, so the record can
  // be tested for a message and then for a number. A record with neither is left alone.
  const auto* message = std::any_cast<std::shared_ptr<QVMessage>>(&record->argv1);
  const auto* kind = std::any_cast<int64_t>(&record->argv1);
  if (!message && !kind) return;

  // A copy, because the record's own completion may be cleared below before this one is called.
  auto completion = record->oneObjectCompletion();
  // A time-out or a login's clearing is no verdict of the server, which may have taken the
  // message all the same: the completion stays for the server's own answer, which, however late,
  // still marks the message sent. After such a stand-in only that answer is news.
  if (message && completion && record->standInAnswered && reason != kAnswerOk) return;
  const bool standIn = reason == kErrResponseTimeOut || reason == kErrCancelledByLogin;
  const bool awaitsServer = message && completion && standIn && !record->standInAnswered;
  if (awaitsServer) {
    record->standInAnswered = true;
  } else if (completion) {
    // A report the server repeats finishes the send once: the completion leaves the record.
    record->setOneObjectCompletion(nullptr);
  }
  if (message && completion) {
    // The message pointer is copied into the closure, as the pointer from any_cast leads into the
    // record, which may be gone by then. State and completion follow in one step on the main
    // thread.
    performBlockOnMainThread([completion, reason, sent = *message] {
      QVError error = QVError::errorWithCode(reason);
      if (reason == kAnswerOk) {
        sent->setMessageState(kQVMessageStateSent);
      } else {
        error.setErrorDescription(kSendReportFailedText);
        sent->setMessageState(kQVMessageStateFailed);
      }
      completion(error, sent);
    });
  } else if (kind && *kind == kSendReportNumberedKind && completion) {
    performBlockOnMainThread([completion, reason, argv2 = record->argv2] {
      completion(QVError::errorWithCode(reason), argv2);
    });
  }
  // Only this record goes: the number may carry a newer request by then.
  const double keptSeconds = awaitsServer ? kSendLateAnswerKeptSeconds : kSendRecordKeptSeconds;
  // Each report that gets this far sets its own timer. After a time-out and a success 100 seconds
  // later, the 30-second timer removes the record at 130 seconds, and the 600-second one then
  // finds nothing to do. The weak pointer keeps a waiting timer from prolonging the record's life.
  foundation::RunLoop::main().postAfter(keptSeconds, [registry, clientNo, kept = std::weak_ptr(record)] {
    const auto current = kept.lock();
    if (current && registry->getCallbackOfNSClientNo(clientNo) == current) registry->removeCallBackForNSClientNo(clientNo);
  });
}
