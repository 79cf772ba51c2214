// Downloads of received media and thumbnails, deletion of received messages, and the results and
// progress of file transfers.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVPendingRequest.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

// Starts downloads and deletions for received messages and applies what the core reports about
// them. The manager's methods check the message, start the request and file a record under its
// client number, with the message in argv1 and, for downloads, a bool in argv2 that tells file
// from thumbnail. The QVDevice callbacks use that record to reach the message and its completion,
// and do their work on the main thread. Progress reports look up the same record but leave it in
// place for the final answer.
constexpr const char* kMediaWrongBodyText = "消息体类型不正确";
constexpr const char* kMediaNoPathText = "本地路径或下载地址为空";
// For a download that the core did not accept. The next two texts belong to downloads that were
// accepted and whose answer was a failure.
constexpr const char* kMediaRefusedText = "下载失败";
constexpr const char* kMediaFileFailedText = "文件下载回调失败";
constexpr const char* kMediaThumbnailFailedText = "缩略图下载回调失败";
constexpr const char* kDeleteNoIdText = "消息或消息id为空";
constexpr const char* kDeleteGroupText = "目前只支持点对点";
constexpr const char* kDeleteNotReceivedText = "目前只支持删除接收消息";
constexpr const char* kDeleteBadIdText = "messageId is wrong";
// The file id every download carries; the file server does not read it.
constexpr const char* kMediaDownloadFileId = "123";

// The part of a received message's id after its single "|"; empty unless there is exactly one.
std::string serverMessageId(const std::string& messageId) {
  // "ab|17" gives "17". "17" has no bar and "a|b|17" has two, so both give an empty string, and so
  // does "ab|", where nothing follows the bar.
  const auto bar = messageId.find('|');
  if (bar == std::string::npos || messageId.find('|', bar + 1) != std::string::npos) return {};
  return messageId.substr(bar + 1);
}

}  // namespace

void QVMessageManagerImplement::downloadMediaMessage(const std::shared_ptr<QVMessage>& message,
                                                     std::weak_ptr<QVProgressDelegate> progress,
                                                     SendCompletion completion) {
  // Captures by reference and so is only used inside this method; the delayed closure copies what
  // it needs. The file is passed only when the core refuses, after the status was set to running;
  // the earlier refusals leave the status as it was.
  auto refuse = [&](QVError error, const std::shared_ptr<QVFileMessageBody>& file = nullptr) {
    if (!completion) return;
    if (file) file->setMediaDownloadStatus(kQVDownloadFailed);
    performBolockDelayOnCurThread([completion, message, error = std::move(error)] { completion(error, message); });
  };
  // A null message, a missing body and a body without a file all end as a null pointer after the
  // cast, so one test covers the three.
  const auto body = message ? message->messageBody() : nullptr;
  // Text, location and call records carry no file.
  const auto file = std::dynamic_pointer_cast<QVFileMessageBody>(body);
  if (!file) return refuse(QVError(kQVErrorWrongType, kMediaWrongBodyText));
  // Both ends are needed before the request: the address to fetch from and the path to write to.
  if (file->remotePath().empty() || file->localPath().empty()) {
    return refuse(QVError(kQVErrorEmptyValue, kMediaNoPathText));
  }
  int64_t type = file->messageBodyType();
  // A plain file that is not compressed is announced to the core under a type of its own. Only the
  // local copy changes; the body keeps its type.
  if (type == kQVMessageBodyFile && !file->isCompress()) type = kQVMessageBodyFileUncompressed;
  // Set before the request starts. Set afterwards, it could overwrite the final status of a quick
  // answer.
  file->setMediaDownloadStatus(kQVDownloadRunning);
  uint32_t clientNo = 0;
  const int result = KRTClient::downloadFile(&clientNo, file->remotePath().c_str(), kMediaDownloadFileId,
                                             file->localPath().c_str(), 0, static_cast<int32_t>(type));
  if (result == 0 && clientNo > 0) {
    if (completion) {
      auto record = messageRecord(message, std::move(completion), std::move(progress));
      // onDownloadFileCallback reads this back as a bool to decide which of the two statuses to
      // update, so it must be set before the record is filed.
      record->argv2 = true;  // the file itself
      QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    }
    return;
  }
  refuse(QVError(result, kMediaRefusedText), file);
}

void QVMessageManagerImplement::downloadThumbnailMessage(const std::shared_ptr<QVMessage>& message,
                                                         std::weak_ptr<QVProgressDelegate> progress,
                                                         SendCompletion completion) {
  // The raw thumbnail pointer is only used while this method runs and its local body keeps the
  // object alive; the delayed closure does not capture it.
  auto refuse = [&](QVError error, QVThumbnailFields* thumbnail = nullptr) {
    if (!completion) return;
    if (thumbnail) thumbnail->setThumbnailDownloadStatus(kQVDownloadFailed);
    performBolockDelayOnCurThread([completion, message, error = std::move(error)] { completion(error, message); });
  };
  const auto body = message ? message->messageBody() : nullptr;
  // Asks whether the body has thumbnail fields at all, whatever its class. A null body gives a
  // null pointer and is refused like a body of the wrong type.
  auto* thumbnail = dynamic_cast<QVThumbnailFields*>(body.get());
  if (!thumbnail) return refuse(QVError(kQVErrorWrongType, kMediaWrongBodyText));
  if (thumbnail->thumbnailRemotePath().empty() || thumbnail->thumbnailLocalPath().empty()) {
    return refuse(QVError(kQVErrorEmptyValue, kMediaNoPathText));
  }
  thumbnail->setThumbnailDownloadStatus(kQVDownloadRunning);
  uint32_t clientNo = 0;
  // The body's own type is sent, without the adjustment for uncompressed files that
  // downloadMediaMessage makes.
  const int result =
      KRTClient::downloadFile(&clientNo, thumbnail->thumbnailRemotePath().c_str(), kMediaDownloadFileId,
                              thumbnail->thumbnailLocalPath().c_str(), 0, static_cast<int32_t>(body->messageBodyType()));
  if (result == 0 && clientNo > 0) {
    if (completion) {
      auto record = messageRecord(message, std::move(completion), std::move(progress));
      record->argv2 = false;  // its thumbnail
      QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    }
    return;
  }
  refuse(QVError(result, kMediaRefusedText), thumbnail);
}

// The checks run from the general to the particular, and each refusal has its own text. The
// message goes back to the completion except when its id cannot be split; then the completion gets
// null.
void QVMessageManagerImplement::deleteMessage(const std::shared_ptr<QVMessage>& message, SendCompletion completion) {
  auto refuse = [&](QVError error, bool withMessage = true) {
    if (!completion) return;
    performBolockDelayOnCurThread([completion, message = withMessage ? message : nullptr, error = std::move(error)] {
      completion(error, message);
    });
  };
  if (!message || message->messageId().empty()) return refuse(QVError(kQVErrorEmptyValue, kDeleteNoIdText));
  if (message->isGroup()) return refuse(QVError(kQVErrorWrongType, kDeleteGroupText));
  // Has to come before the id is split. sendMessage also gives sent messages an id with one bar,
  // but there the part after it is the request's client number, so without this test that number
  // would be sent as a server id.
  if (message->messageState() != kQVMessageStateReceived) return refuse(QVError(kQVErrorWrongType, kDeleteNotReceivedText));
  const std::string serverId = serverMessageId(message->messageId());
  if (serverId.empty()) return refuse(QVError(kQVErrorWrongType, kDeleteBadIdText), false);
  uint32_t clientNo = 0;
  const int result = KRTClient::deleteReadMessage(&clientNo, serverId.c_str());
  if (result == 0 && clientNo > 0) {
    // The completion is moved away here. The return below keeps refuse, which reads the same
    // variable, from running after that.
    if (completion) QVShareData::sharedInstance()->setCallback(messageRecord(message, std::move(completion)), clientNo);
    return;
  }
  refuse(QVError(result, ""));
}

// Takes the completion, message and argv2 out of the record first, so the main-thread closure does
// not depend on the record still being there.
void QVDevice::onDownloadFileCallback(const QVResultDictionary& result) {
  finishPendingRequest(result, [this](const QVCallBackBlock& record, QVError error) {
    const auto completion = record.oneObjectCompletion();
    if (!completion) return;
    const auto message = qvValueOr<std::shared_ptr<QVMessage>>(record.argv1);
    const bool wholeFile = qvValueOr<bool>(record.argv2);
    // The status is written in the same closure as the completion and before it, so the completion
    // sees the final status. The closure is mutable because the error's text may be replaced in
    // its own copy.
    messageManagerImp()->performBlockOnMainThread([completion, message, wholeFile, error]() mutable {
      const auto body = message ? message->messageBody() : nullptr;
      const bool done = error.errorCode() == kAnswerOk;
      if (wholeFile) {
        // The body is looked up and cast again now. If it is no longer a file body, the status
        // update is skipped and the completion still runs.
        if (const auto file = std::dynamic_pointer_cast<QVFileMessageBody>(body)) {
          file->setMediaDownloadStatus(done ? kQVDownloadDone : kQVDownloadFailed);
        }
        if (!done) error.setErrorDescription(kMediaFileFailedText);
      } else if (auto* thumbnail = dynamic_cast<QVThumbnailFields*>(body.get())) {
        thumbnail->setThumbnailDownloadStatus(done ? kQVDownloadDone : kQVDownloadFailed);
        if (!done) error.setErrorDescription(kMediaThumbnailFailedText);
      }
      completion(error, message);
    });
  });
}

// Changes nothing in the message. argv1 is passed on as a std::any, and the wrapper made by
// messageRecord turns it back into a message pointer.
void QVDevice::onDeleteReadMessageCallBack(const QVResultDictionary& result) {
  finishPendingRequest(result, [this](const QVCallBackBlock& record, const QVError& error) {
    if (const auto completion = record.oneObjectCompletion()) {
      messageManagerImp()->performBlockOnMainThread(
          [completion, error, message = record.argv1] { completion(error, message); });
    }
  });
}

void QVDevice::onProgressReportCallback(const QVResultDictionary& result) {
  // Only looks the record up and does not finish it, since more reports and the final answer need
  // it. A report whose record is gone is ignored.
  const auto record = QVShareData::sharedInstance()->getCallbackOfNSClientNo(result[kQVResultClientNo]);
  if (!record) return;
  // The record holds the delegate weakly. Once its owner has released it, reports end here;
  // otherwise the locked pointer keeps it alive until the main thread has called it.
  const auto delegate = record->progressDelegate.lock();
  if (!delegate) return;
  const auto ratio = static_cast<float>(qvValueOr<double>(result[kQVResultCallbackData]));
  const auto message = qvValueOr<std::shared_ptr<QVMessage>>(record->argv1);
  messageManagerImp()->performBlockOnMainThread([delegate, ratio, message] { delegate->setProgress(ratio, message); });
}
