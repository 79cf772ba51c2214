#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/object.h"

// Body types a message reports through messageBodyType().
inline constexpr int64_t kQVMessageBodyText = 1;
inline constexpr int64_t kQVMessageBodyVoice = 2;
inline constexpr int64_t kQVMessageBodyVideo = 3;
inline constexpr int64_t kQVMessageBodyImage = 4;
inline constexpr int64_t kQVMessageBodyLocation = 5;
inline constexpr int64_t kQVMessageBodyFile = 6;
inline constexpr int64_t kQVMessageBodyCall = 7;
// The message type on the file server of a file body that travels uncompressed.
inline constexpr int64_t kQVMessageBodyFileUncompressed = 7;

// Download states of a file body's media and of a picture or video's thumbnail.
inline constexpr uint64_t kQVDownloadNone = 0;
inline constexpr uint64_t kQVDownloadRunning = 1;
inline constexpr uint64_t kQVDownloadDone = 2;
inline constexpr uint64_t kQVDownloadFailed = 3;

// The content of one chat message. Bodies are shared, never copied: a message and whoever else
// holds its body see one object, so download states and local paths set later show through
// the message. A bare base body reports type 0; every other class reports its own type.
// Models belong to no thread: once handed over, only the receiving side changes them.
class QVMessageBody : public foundation::Object {
  FOUNDATION_CLASS(QVMessageBody)

 public:
  virtual int64_t messageBodyType() const { return 0; }
};

class QVTextMessageBody : public QVMessageBody {
  FOUNDATION_CLASS(QVTextMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyText; }
  void initWithText(std::string text) { text_ = std::move(text); }

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // Kept for the app; the client never sets it.
  const std::string& serverTime() const { return serverTime_; }
  void setServerTime(std::string serverTime) { serverTime_ = std::move(serverTime); }

 private:
  std::string text_;
  std::string serverTime_;
};

// A file that travels through the file server: gzip-compressed unless told otherwise.
class QVFileMessageBody : public QVMessageBody {
  FOUNDATION_CLASS(QVFileMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyFile; }
  // The file to upload (or where a download went) and the name shown for it.
  void initWithFile(std::string localPath, std::string displayName);

  const std::string& displayName() const { return displayName_; }
  void setDisplayName(std::string displayName) { displayName_ = std::move(displayName); }
  const std::string& serverTime() const { return serverTime_; }
  void setServerTime(std::string serverTime) { serverTime_ = std::move(serverTime); }
  const std::string& localPath() const { return localPath_; }
  void setLocalPath(std::string localPath) { localPath_ = std::move(localPath); }
  // Download URL on the file server.
  const std::string& remotePath() const { return remotePath_; }
  void setRemotePath(std::string remotePath) { remotePath_ = std::move(remotePath); }
  int64_t fileLength() const { return fileLength_; }
  void setFileLength(int64_t fileLength) { fileLength_ = fileLength; }
  bool isCompress() const { return isCompress_; }
  void setIsCompress(bool isCompress) { isCompress_ = isCompress; }
  // kQVDownloadNone to kQVDownloadFailed.
  uint64_t mediaDownloadStatus() const { return mediaDownloadStatus_; }
  void setMediaDownloadStatus(uint64_t status) { mediaDownloadStatus_ = status; }

 private:
  std::string displayName_;
  std::string serverTime_;
  std::string localPath_;
  std::string remotePath_;
  int64_t fileLength_ = 0;
  bool isCompress_ = true;
  uint64_t mediaDownloadStatus_ = kQVDownloadNone;
};

class QVVoiceMessageBody : public QVFileMessageBody {
  FOUNDATION_CLASS(QVVoiceMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyVoice; }

  // The app's mark of a clip that is playing; the client never sets it.
  bool isPlay() const { return isPlay_; }
  void setIsPlay(bool isPlay) { isPlay_ = isPlay; }
  // Whole seconds.
  int64_t duration() const { return duration_; }
  void setDuration(int64_t duration) { duration_ = duration; }

 private:
  bool isPlay_ = false;
  int64_t duration_ = 0;
};

// What pictures and videos add to a file: a thumbnail of their own.
class QVThumbnailFields {
 public:
  uint64_t thumbnailDownloadStatus() const { return thumbnailDownloadStatus_; }
  void setThumbnailDownloadStatus(uint64_t status) { thumbnailDownloadStatus_ = status; }
  const std::string& thumbnailLocalPath() const { return thumbnailLocalPath_; }
  void setThumbnailLocalPath(std::string path) { thumbnailLocalPath_ = std::move(path); }
  const std::string& thumbnailRemotePath() const { return thumbnailRemotePath_; }
  void setThumbnailRemotePath(std::string path) { thumbnailRemotePath_ = std::move(path); }

 private:
  uint64_t thumbnailDownloadStatus_ = kQVDownloadNone;
  std::string thumbnailLocalPath_;
  std::string thumbnailRemotePath_;
};

class QVVideoMessageBody : public QVFileMessageBody, public QVThumbnailFields {
  FOUNDATION_CLASS(QVVideoMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyVideo; }
};

class QVImageMessageBody : public QVFileMessageBody, public QVThumbnailFields {
  FOUNDATION_CLASS(QVImageMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyImage; }
};

// Degrees.
struct QVLocationCoordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const QVLocationCoordinate&) const = default;
};

class QVLocationMessageBody : public QVMessageBody {
  FOUNDATION_CLASS(QVLocationMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyLocation; }
  void initWithCoordinate(QVLocationCoordinate coordinate, std::string title);

  QVLocationCoordinate coordinate() const { return coordinate_; }
  void setCoordinate(QVLocationCoordinate coordinate) { coordinate_ = coordinate; }
  // A place name or description.
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

 private:
  QVLocationCoordinate coordinate_;
  std::string title_;
};

// A call record shown in the chat.
class QVCallMessageBody : public QVMessageBody {
  FOUNDATION_CLASS(QVCallMessageBody)

 public:
  int64_t messageBodyType() const override { return kQVMessageBodyCall; }
  void initWithCallText(std::string callText) { callText_ = std::move(callText); }

  const std::string& callText() const { return callText_; }
  void setCallText(std::string callText) { callText_ = std::move(callText); }
  // The "callType" of the received call record.
  int64_t calltype() const { return calltype_; }
  void setCalltype(int64_t calltype) { calltype_ = calltype; }

 private:
  std::string callText_;
  int64_t calltype_ = 0;
};
