// Attachment jobs of the file client: uploads (resumable, with routing data) and downloads.

#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "servicecore/source/common.h"
#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/http/FileClientJob.h"
#include "servicecore/source/http/HttpSocket.h"
#include "servicecore/source/http/http_C.h"
#include "servicecore/source/servicecore_base64.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// The "zqk_params" value: the routing data as its single-quoted text, in Base64.
std::string routingParams(const FileJobRecord& job, uint32_t clientNo,
                          const FileLoginIdentity& login, bool interactive) {
  // Both layouts take the same fields in the same order and differ only in where a blank stands
  // after a comma, so the single call below can fill either. A field added to one must be added to
  // the other and to the argument list at the same place. The message id joins link id and client
  // number: link id "abc" with number 7 gives 'abc|7'.
  const char* format =
      interactive
          ? "{ 'msgType':'%d','msgSender':'%s','msgReceiver':'%s','msgDomain':'%s',"
            "'msgFileName':'%s', 'appId':'%s','deviceNo':'%s','deviceType':'%d',"
            "'msgId':'%s|%u','anonymity':'%d','softVersion':'%s','pixels':'%s','rotate':'%d'}"
          : "{ 'msgType':'%d','msgSender':'%s','msgReceiver':'%s','msgDomain':'%s',"
            "'msgFileName':'%s','appId':'%s','deviceNo':'%s', 'deviceType':'%d',"
            "'msgId':'%s|%u','anonymity':'%d','softVersion':'%s','pixels':'%s','rotate':'%d'}";
  // Text values pass through escapeQuotedValue because a quote inside a file name would otherwise
  // end its field early. The temporary strings behind the c_str() pointers live until this whole
  // statement ends, so they outlast both passes formatText makes over them.
  const std::string text = formatText(
      format, job.messageType, escapeQuotedValue(login.userAccount.c_str()).c_str(),
      escapeQuotedValue(job.receiver).c_str(), escapeQuotedValue(job.messageDomain).c_str(),
      escapeQuotedValue(job.fileName).c_str(), escapeQuotedValue(login.appId.c_str()).c_str(),
      escapeQuotedValue(login.deviceNo.c_str()).c_str(), login.deviceType,
      escapeQuotedValue(job.linkId).c_str(), clientNo, job.anonymity,
      escapeQuotedValue(login.softVersion.c_str()).c_str(), escapeQuotedValue(job.pixels).c_str(),
      job.rotation);
  std::string encoded(static_cast<std::size_t>(base64_encode_len(static_cast<int32_t>(text.size()))),
                      '\0');
  const int32_t length = base64_encode(encoded.data(),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int32_t>(text.size()));
  // A failed encoding (zero or negative length) becomes an empty value. The loop after it drops
  // NUL bytes counted at the end, so that the value stops at its last Base64 character.
  encoded.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  while (!encoded.empty() && encoded.back() == '\0') encoded.pop_back();
  return encoded;
}

}  // namespace

// Measures by seeking to the end and then back, which matters to callers that go on reading or
// writing from the current position. The result is negative when ftell fails: the upload refuses
// such a file, the download counts it as empty.
long localFileLength(std::FILE* file) {
  const long at = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, at, SEEK_SET);
  return length;
}

// Checks the arguments and copies them into a job record, so the caller's strings are not needed
// once this returns. The transfer runs on the job's worker, and its outcome arrives through
// uploadFileDone; the return value covers only the start.
int FileClient::AsynUploadFile(uint32_t* clientNo, const char* url, const char* fileId,
                               const char* companyId, const char* companyPwd,
                               const char* localPath, const char* fileName, const char* receiver,
                               const char* userData, int32_t msgType, uint32_t offset,
                               int32_t uploadKind, const char* linkId, bool anonymity,
                               const char* pixels, int32_t rotation) {
  // The address, userData and pixels are left out of this check on purpose: they may be null or
  // empty and are then stored as empty text.
  if (!clientNo || uploadKind < 1 || uploadKind > 3 || !hasText(fileId) || !hasText(companyId) ||
      !hasText(companyPwd) || !hasText(localPath) || !hasText(fileName) || !hasText(receiver) ||
      !hasText(linkId)) {
    return kErrFileBadArgument;
  }
  FileJobRecord job;
  // A value too long for its field refuses the job here, before a number is taken or a thread
  // started.
  if (!fillJobField(job.address, url) || !fillJobField(job.fileId, fileId) ||
      !fillJobField(job.companyId, companyId) || !fillJobField(job.companyPassword, companyPwd) ||
      !fillJobField(job.localFile, localPath) || !fillJobField(job.fileName, fileName) ||
      !fillJobField(job.receiver, receiver) || !fillJobField(job.messageDomain, userData) ||
      !fillJobField(job.linkId, linkId) || !fillJobField(job.pixels, pixels)) {
    return kErrFileBadArgument;
  }
  job.uploadKind = uploadKind;
  job.messageType = msgType;
  job.offset = offset;
  job.anonymity = anonymity ? 1 : 0;
  job.rotation = rotation;
  QV_TRACE("AsynUploadFile,fileName=%s,originalFileName=%s,uuid=%s,companyId=%s,receiver=%s,"
           "msgType=%d,offset=%u,mcmType=%d",
           localPath, fileName, fileId, companyId, receiver, msgType, offset, uploadKind);
  return startJob(clientNo, job, &FileClient::onAsynUploadDispatch);
}

// Picks the worker by message type: type 2 takes the serialised path, type 0 or 4 the plain one,
// which may run alongside others.
void FileClient::onAsynUploadDispatch(uint32_t clientNo) {
  FileJobRecord job;
  // A job stopped before its thread ran still ends once, with its number alone.
  if (GetJob(clientNo, job) != 0 || (job.messageType >= 1 && job.messageType <= 3)) {
    // For a job already gone, uploadAttachment repeats the lookup, returns kErrFileJobGone, and
    // the callback is still reached.
    onAsynUploadInteractiveFile(clientNo);
  } else {
    onAsynUploadFile(clientNo);
  }
}

// The record handed to the callback is this function's local variable, so the pointer is valid
// only during the call; a receiver must copy what it wants to keep.
void FileClient::onAsynUploadFile(uint32_t clientNo) {
  FileJobRecord job;
  uint32_t offset = 0;
  const int result = uploadAttachment(clientNo, false, job, offset);
  QV_TRACE("onAsynUploadFile,ret=%d,fileId=%u,offset=%u", result, clientNo, offset);
  if (owner_.callbacks && owner_.callbacks->uploadFileDone) {
    owner_.callbacks->uploadFileDone(owner_.core, clientNo, result, static_cast<int32_t>(offset),
                                     &job);
  }
}

void FileClient::onAsynUploadInteractiveFile(uint32_t clientNo) {
  // Voice and video clips go one at a time, in the order their threads get here.
  std::lock_guard<std::mutex> oneAtATime(interactiveUploadLock_);
  FileJobRecord job;
  uint32_t offset = 0;
  // The record is read only now, with the lock held, so a job unregistered while it queued ends as
  // gone without opening a connection.
  const int result = uploadAttachment(clientNo, true, job, offset);
  QV_TRACE("onAsynUploadInteractiveFile,ret=%d,fileId=%u,offset=%u", result, clientNo, offset);
  if (owner_.callbacks && owner_.callbacks->uploadFileDone) {
    // The lock is still held here: the next clip starts only after this callback has returned, so
    // a slow receiver delays the clips behind it.
    owner_.callbacks->uploadFileDone(owner_.core, clientNo, result, static_cast<int32_t>(offset),
                                     &job);
  }
}

// Does the whole upload on the worker's thread: checks the file, builds the signed head, streams
// the bytes, then reads the JSON answer. Each early return leaves the code to report, while file
// and socket close through their owners.
int FileClient::uploadAttachment(uint32_t clientNo, bool interactive, FileJobRecord& job,
                                 uint32_t& offset) {
  if (GetJob(clientNo, job) != 0) return kErrFileJobGone;
  // Set before anything can fail, so that an upload refused early still reports the point it was
  // to resume from.
  offset = job.offset;
  const bool resuming = job.offset != 0;
  LocalFile file = openLocalFile(job.localFile, "rb");
  if (!file) return kErrFileOpen;
  const long fileLength = localFileLength(file.get());
  // Offsets and lengths are 32-bit from here on, so a longer file is refused instead of being cut
  // by the cast below.
  if (fileLength < 0 || fileLength > UINT32_MAX) return kErrFileOpen;
  const auto length = static_cast<uint32_t>(fileLength);
  if (resuming) {
    // Guarantees that a resumed upload has at least one byte to send: with a 1000-byte file,
    // offset 999 passes and 1000 is refused.
    if (job.offset >= length) return kErrFileOffsetBeyondEnd;
    // sendFileBody reads from the current position, so this seek is what skips the part already
    // uploaded.
    std::fseek(file.get(), static_cast<long>(job.offset), SEEK_SET);
  }

  std::string signature;
  std::string timeStamp;
  MakeSignature(signature, timeStamp, job.companyId, job.companyPassword);
  // The file id travels as the token and is escaped because it may hold any character; the
  // signature is plain hex and needs no escaping.
  const std::string query = formatText("sig=%s&token=%s&type=%d", signature.c_str(),
                                       escapeQueryValue(job.fileId).c_str(), job.uploadKind);
  Target target;
  if (!resolveTarget(job.address, formatText("/2015-03-26/Corp/%s/Upload/Attach", job.companyId),
                     query, target)) {
    return kErrFileBadArgument;
  }

  HttpRequest request;
  request.SetURI(target.uri.c_str());
  request.SetMethod(HTTP_METHOD_POST);
  request.SetAccept("application/json");
  request.SetContentType("application/octet-stream");
  request.SetHost(target.hostHeader.c_str());
  request.SetConnection("keep-alive");
  // Only the remaining bytes are announced: a 1000-byte file resumed at 400 declares 600. This
  // must match what sendFileBody will read after the seek above.
  const uint32_t bodyLength = resuming ? length - job.offset : length;
  request.SetContentData(kHttpLengthOnlyBody, static_cast<int32_t>(bodyLength));
  if (resuming) {
    request.SetRange(formatText("bytes=%u-%u/%lu", job.offset, length,
                                static_cast<unsigned long>(length))
                         .c_str());
  }
  // Fetched for each upload, so a changed login shows in the next one. Without an identity
  // function the fields go out empty and the device type as 0.
  const FileLoginIdentity login = owner_.identity ? owner_.identity() : FileLoginIdentity{};
  request.SetZqkParams(routingParams(job, clientNo, login, interactive).c_str());
  std::string head;
  // The head is completed before connecting, so a request that cannot be built never opens a
  // socket.
  if (request.BuildRequest(head) < 0) return kErrFileHeadNotBuilt;

  auto socket = openConnection(target.host, target.port);
  if (!socket) return kErrFileConnect;
  const char* worker = interactive ? "onAsynUploadInteractiveFile" : "onAsynUploadFile";
  QV_TRACE("%s,sendHttpRequestData,ret=%d,fileId=%u,m_socket=%d", worker, 0, clientNo,
           socket->fd());
  uint32_t sent = 0;
  // Passing true makes the job's running state count during sending, so a stopped upload ends
  // between chunks. The progress total is the full file length, also when resuming.
  if (const int sendResult = sendFileBody(*socket, head, file.get(), clientNo, true, offset,
                                          length, &sent);
      sendResult != 0) {
    return sendResult;
  }
  std::string body;
  // The offset goes in by pointer so that the server's own figure, when the answer carries one,
  // replaces the local count in the final report.
  const int result = readJsonAnswer(*socket, "onAsynUploadFile", 0, &offset, body);
  QV_TRACE("%s,ret=%d,fileId=%u,offset=%u,readlen=%u,dwfilelenth=%u", worker, result, clientNo,
           offset, sent, length);
  return result;
}

// Unlike the upload, this needs an address, while the file id may be null: the request does not
// use it, and it is only kept in the record and traced.
int FileClient::AsynDownloadFile(uint32_t* clientNo, const char* url, const char* fileId,
                                 const char* localPath, uint32_t offset, int32_t msgType) {
  if (!clientNo || !hasText(url) || !hasText(localPath)) return kErrFileBadArgument;
  FileJobRecord job;
  if (!fillJobField(job.address, url) || !fillJobField(job.fileId, fileId) ||
      !fillJobField(job.localFile, localPath)) {
    return kErrFileBadArgument;
  }
  job.offset = offset;
  job.messageType = msgType;
  QV_TRACE("AsynDownloadFile,fileName=%s,uuid=%s,fileurl=%s,msgType=%d,offset=%u", localPath,
           fileId ? fileId : "", url, msgType, offset);
  return startJob(clientNo, job, &FileClient::onAsynDownloadFile);
}

// The reported offset is the position reached in the local file, not the bytes of this run, so
// after a failure it can serve as the offset of a new attempt.
void FileClient::onAsynDownloadFile(uint32_t clientNo) {
  FileJobRecord job;
  uint32_t written = 0;
  const int result = downloadInto(clientNo, job, written);
  QV_TRACE("onAsynDownloadFile,ret=%d,fileId=%u,offset=%u", result, clientNo, written);
  if (owner_.callbacks && owner_.callbacks->downloadFileDone) {
    owner_.callbacks->downloadFileDone(owner_.core, clientNo, result,
                                       static_cast<int32_t>(written), &job);
  }
}

int FileClient::downloadInto(uint32_t clientNo, FileJobRecord& job, uint32_t& written) {
  if (GetJob(clientNo, job) != 0) return kErrFileJobGone;
  // A resumed download keeps what an earlier one wrote and asks for the rest.
  LocalFile file = openLocalFile(job.localFile, job.offset != 0 ? "r+b" : "wb");
  // Mode "r+b" fails on a file that does not exist. Creating it gives length 0, so the resume
  // turns into a full download.
  if (!file && job.offset != 0) file = openLocalFile(job.localFile, "wb");
  if (!file) return kErrFileOpen;
  if (job.offset != 0) {
    const long have = localFileLength(file.get());
    // Takes the smaller of what the file holds and what the caller claims, so no gap can arise:
    // offset 500 on a 300-byte file continues at 300, on an 800-byte file at 500.
    written = static_cast<uint32_t>(std::min<long>(have < 0 ? 0 : have, job.offset));
    std::fseek(file.get(), static_cast<long>(written), SEEK_SET);
  }

  Target target;
  const std::string url = job.address;
  // A full URL names its own server, with port 80 when it gives none. Anything else is taken as a
  // path on the configured download address.
  if (url.find("http://") != std::string::npos) {
    Address peer;
    if (!splitUrlHost(url, target.hostHeader, peer, 80)) return kErrFileBadArgument;
    target.host = peer.host;
    target.port = peer.port;
    target.uri = url;
  } else {
    const Address balancer = downloadAddress();
    target.host = balancer.host;
    target.port = balancer.port;
    target.hostHeader = balancer.host + ":" + std::to_string(balancer.port);
    // The path is appended as it stands, so it has to begin with a slash.
    target.uri = "http://" + target.hostHeader + url;
  }

  HttpRequest request;
  request.SetURI(target.uri.c_str());
  request.SetMethod(HTTP_METHOD_GET);
  request.SetAccept("application/octet-stream");
  request.SetHost(target.hostHeader.c_str());
  // Decided by the usable bytes on disk, not by job.offset. When nothing usable is there, no range
  // is asked for, and a 206 answer would then be refused.
  const bool resuming = written != 0;
  if (resuming) {
    request.SetRange(formatText("bytes=%u-", written).c_str());
    request.SetAcceptRanges("bytes");
  }
  std::string head;
  if (request.BuildRequest(head) < 0) return kErrFileHeadNotBuilt;
  auto socket = openConnection(target.host, target.port);
  if (!socket) return kErrFileConnect;
  socket->SendAll(head.data(), head.size());
  QV_TRACE("onAsynDownloadFile,recvHttpResponseDataHead,ret=%d,fileId=%u,m_socket=%d", 0,
           clientNo, socket->fd());

  BodyReading reading;
  if (const int headResult = readDownloadHead(*socket, kFileClientBufferSize, resuming, reading);
      headResult != 0) {
    return headResult;
  }
  // The server's start decides where writing goes on. With 500 bytes on disk, a start of 400 steps
  // back and overwrites the last 100, while 600 would leave a hole and is refused.
  if (reading.start >= 0) {
    if (static_cast<uint32_t>(reading.start) > written) return kErrFileRangeAhead;
    written = static_cast<uint32_t>(reading.start);
    std::fseek(file.get(), static_cast<long>(written), SEEK_SET);
  }
  // The receive loop ends by counting bytes, not when the connection closes, so it cannot run
  // without a length.
  if (reading.bodyLength < 0) return kErrFileNoContentLength;
  return receiveBody(*socket, clientNo, file.get(), static_cast<uint32_t>(reading.bodyLength),
                     written, true, nullptr);
}

// Separates the socket's outcomes before parsing: a negative count means the head did not fit,
// zero that none came. The buffer size is fixed; headLimit is the caller's own bound and is
// applied in the parse.
int FileClient::readDownloadHead(HttpSocket& socket, std::size_t headLimit, bool rangeAsked,
                                 BodyReading& reading) {
  std::vector<char> head(kFileClientBufferSize + 1, '\0');
  const int received = socket.recvHttpResponseDataHead(head.data(), kFileClientBufferSize);
  if (received < 0) return kErrFileHeadTooLong;
  if (received == 0) return kErrFileNoHead;
  return parseDownloadHead(std::string(head.data(), static_cast<std::size_t>(received)), headLimit,
                           rangeAsked, reading);
}

// Works on text alone, without a socket. The status is judged before the head's completeness, so a
// 404 is returned as 404 even when its blank line is absent.
int FileClient::parseDownloadHead(const std::string& text, std::size_t headLimit, bool rangeAsked,
                                  BodyReading& reading) {
  char version[32] = {};
  int32_t status = 0;
  // A status that is no HTTP status must not pass for a success (0) or a client code.
  if (std::sscanf(text.c_str(), "%31s %d", version, &status) < 2 || status < 100 || status > 999) {
    return kErrFileNoHead;
  }
  // A range that was asked for may come back as a partial answer.
  if (status != 200 && !(rangeAsked && status == 206)) return status;
  const std::size_t blank = text.find("\r\n\r\n");
  if (blank == std::string::npos) return kErrFileHeadNoBlankLine;
  if (blank > headLimit) return kErrFileHeadTooLong;
  // Starting from the first line break skips the status line. The blank line's own break sits
  // exactly at blank, so the loop ends there and body bytes are never taken for headers.
  for (std::size_t at = text.find("\r\n"); at < blank; at = text.find("\r\n", at + 2)) {
    const char* line = text.c_str() + at + 2;
    if (strncasecmp(line, "content-length:", 15) == 0) {
      reading.bodyLength = std::strtoll(line + 15, nullptr, 10);
    } else if (strncasecmp(line, "Content-Range:", 14) == 0) {
      const std::string value = std::string(line + 14).substr(0, 31);
      const std::size_t dash = value.find('-');
      if (value.size() > 6 && dash != std::string::npos) {
        reading.start = std::strtoll(value.c_str() + 6, nullptr, 10);
      }
    }
  }
  // A length or start out of range says nothing usable: as if the header were missing.
  if (reading.bodyLength < 0 || reading.bodyLength > UINT32_MAX) reading.bodyLength = -1;
  if (reading.start < 0) reading.start = -1;
  return 0;
}

// Two counters run side by side: received measures this body and ends the loop, written is the
// position in the file. Resuming at 400 with a 600-byte body ends with received at 600 and written
// at 1000. An empty body succeeds at once.
int FileClient::receiveBody(HttpSocket& socket, uint32_t clientNo, std::FILE* file,
                            uint32_t bodyLength, uint32_t& written, bool progress,
                            const std::function<int(const char*, std::size_t)>& firstChunk) {
  std::vector<char> chunk(kFileClientBufferSize);
  uint32_t received = 0;
  bool first = true;
  while (received < bodyLength) {
    int32_t running = 0;
    // Asked before every chunk, so a job stopped or unregistered ends at the next chunk and keeps
    // what is already written.
    if (IsJobRunning(clientNo, running) != 0 || running == 0) return kErrFileJobStopped;
    // Never asks for more than the body still owes; otherwise the last receive would wait for
    // bytes that do not come.
    const std::size_t want = std::min<std::size_t>(chunk.size(), bodyLength - received);
    // Each receive waits at most the idle limit: nothing in that time ends the download.
    const int got = socket.RecvFill(chunk.data(), want);
    if (got <= 0) return kErrFileNoData;
    // The check runs before the write, so a refused first chunk leaves the file's content
    // untouched.
    if (first && firstChunk) {
      if (const int verdict = firstChunk(chunk.data(), static_cast<std::size_t>(got));
          verdict != 0) {
        return verdict;
      }
    }
    first = false;
    received += static_cast<uint32_t>(got);
    // A short write, as on a full disk, ends the job before written moves, so the reported offset
    // counts only chunks that were accepted whole.
    if (std::fwrite(chunk.data(), 1, static_cast<std::size_t>(got), file) !=
        static_cast<std::size_t>(got)) {
      return kErrFileOpen;
    }
    written += static_cast<uint32_t>(got);
    if (progress) {
      QV_TRACE("onAsynDownloadFile,ret=%d,fileId=%u,offset=%u,filelen=%u", 0, clientNo, written,
               bodyLength);
      reportProgress(clientNo, written, bodyLength);
    }
  }
  return 0;
}
