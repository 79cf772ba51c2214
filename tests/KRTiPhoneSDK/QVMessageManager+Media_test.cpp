// Media messages over the real file client and the loopback file server: uploads of sends,
// downloads of received files and thumbnails with their states, and deletions over the
// loopback service.

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVResultDictionary.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/files.h"
#include "servicecore/source/QVprotobuf/login/DeleteReadMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/servicecore/loopback/LoopbackFileServer.h"

namespace {

// Both vectors grow by one on each call, so equal indexes belong to the same progress report.
class ProgressListener : public QVProgressDelegate {
 public:
  void setProgress(float progress, const std::shared_ptr<QVMessage>& message) override {
    ratios.push_back(progress);
    messages.push_back(message);
  }
  std::vector<float> ratios;
  std::vector<std::shared_ptr<QVMessage>> messages;
};

class MediaMessages : public MessageTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp, where the base fixture brings up
  // its clients. files_ is a member and is built before this body, so its port is already known.
  MediaMessages() {
    fileClientFactory_ = FileClient::create;
    fileServerPort_ = files_.port();
  }
  void SetUp() override {
    MessageTest::SetUp();
    // The id and password are the server's own constants, so client and server agree on them.
    facade().setPrivateCloudCompanyId(LoopbackFileServer::kCompanyId, LoopbackFileServer::kCompanyPassword);
  }

  QVMessageManagerImplement& manager() { return *facade().messageManagerImp(); }
  std::string path(const std::string& name) const { return foundation::files::tmpDir() + "/" + name; }
  std::string url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(files_.port()) + "/files/" + name;
  }
  // The upload's routing text, from its "zqk_params" header.
  std::string uploadParams(const std::string& token) const {
    // Takes the first request that carries the token. An unknown token and a header that does not
    // decode both give an empty text, which makes the callers' searches fail instead of stopping
    // the test here.
    for (const auto& request : files_.requests()) {
      const auto found = request.query.find("token");
      if (found != request.query.end() && found->second == token) {
        return foundation::base64::decode(request.header("zqk_params")).value_or("");
      }
    }
    return {};
  }

  LoopbackFileServer files_;
};

TEST_F(MediaMessages, AVoiceMessageIsUploadedWithProgressAndEndsSent) {
  logIn();
  // The six-byte AMR header and 25 * 13 * 4 = 1300 bytes after it. The same string is compared
  // with what the server stored.
  const std::string clip = "#!AMR\n" + std::string(25 * 13 * 4, '\x04');
  foundation::files::writeAtomic(path("send.amr"), clip);
  auto body = foundation::make<QVVoiceMessageBody>();
  body->setLocalPath(path("send.amr"));
  const auto message = messageWith(body);
  const auto progress = std::make_shared<ProgressListener>();
  std::vector<SendResult> results;
  const std::string id = manager().sendMessage(message, progress, into(results));
  // The id is returned by the call itself, before any upload has finished. The part in front of
  // the bar is the link id of the sender's connection.
  EXPECT_EQ(id.substr(0, id.find('|')), comm_->linkIdOf(kAccount));
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  EXPECT_EQ(results[0].code, 200);
  EXPECT_EQ(results[0].message, message);
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  ASSERT_FALSE(progress->ratios.empty());
  // However many steps were reported, the last one must say that the upload is complete.
  EXPECT_FLOAT_EQ(progress->ratios.back(), 1.0f);
  EXPECT_EQ(progress->messages.back(), message);

  const auto requests = files_.requests();
  ASSERT_FALSE(requests.empty());
  // This is the one send of the test, so the last request belongs to its upload. The server files
  // the uploaded bytes under the token.
  const std::string token = requests.back().query.at("token");
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find('-'), std::string::npos);
  EXPECT_EQ(files_.attachment(token), clip);
  // The routing text is written with single quotes, so it is compared as plain text and not parsed
  // as JSON. The header text is printed if the match fails.
  EXPECT_NE(uploadParams(token).find("{ 'msgType':'2','msgSender':'alice','msgReceiver':'bob'"), std::string::npos)
      << uploadParams(token);
}

TEST_F(MediaMessages, AnUncompressedFileGoesAsTypeSevenAndAVideoCarriesItsShape) {
  logIn();
  foundation::files::writeAtomic(path("notes.txt"), std::string(3000, 'n'));
  auto file = foundation::make<QVFileMessageBody>();
  file->initWithFile(path("notes.txt"), "notes.txt");
  // With compression off, the server must receive exactly the 3000 bytes written above, and the
  // routing text must name type 7.
  file->setIsCompress(false);

  // A movie whose video track is turned a quarter: matrix (0, 1, -1, 0), 640 x 480.
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // An MP4 box starts with its length as a big-endian number, and that length counts the 8 header
  // bytes too: the "ftyp" box with its 4 bytes of content says 12.
  auto box = [&](const std::string& type, const std::string& content) {
    return be32(static_cast<uint32_t>(8 + content.size())) + type + content;
  };
  // The 40 bytes of a version 0 track header that come before the matrix. Zeros will do, since the
  // matrix and the size are what this test looks at.
  std::string tkhd(40, '\0');
  // The nine matrix values in file order. The first two columns are 16.16 fixed point, so 0x10000
  // is 1 and 0xffff0000 is -1; the third column is 2.30, where 0x40000000 is 1.
  for (uint32_t v : {0u, 0x10000u, 0u, 0xffff0000u, 0u, 0u, 0u, 0u, 0x40000000u}) tkhd += be32(v);
  // Width and height are 16.16 as well, hence the shift by 16.
  tkhd += be32(640u << 16) + be32(480u << 16);
  // The handler type "vide" follows 8 bytes of zeros and marks the track as video.
  const std::string hdlr = box("hdlr", std::string(8, '\0') + "vide" + std::string(12, '\0'));
  foundation::files::writeAtomic(path("turned.mp4"),
                                 box("ftyp", "isom") + box("moov", box("trak", box("tkhd", tkhd) + box("mdia", hdlr))));
  auto video = foundation::make<QVVideoMessageBody>();
  video->setLocalPath(path("turned.mp4"));

  std::vector<SendResult> results;
  manager().sendMessage(messageWith(file), {}, into(results));
  manager().sendMessage(messageWith(video), {}, into(results));
  ASSERT_TRUE(h().pumpUntil([&] { return results.size() == 2; }, 10));
  std::string fileToken, videoToken;
  // Both sends are under way at once, so their order at the server is not relied on. The routing
  // text tells the tokens apart: type 7 is the file and any other is the video.
  for (const auto& request : files_.requests()) {
    const auto token = request.query.find("token");
    if (token == request.query.end()) continue;
    (uploadParams(token->second).find("'msgType':'7'") != std::string::npos ? fileToken : videoToken) = token->second;
  }
  EXPECT_EQ(files_.attachment(fileToken), std::string(3000, 'n'));
  // The size is reported as stored in the track, not swapped for the quarter turn; the turn is
  // given separately as 90 degrees.
  EXPECT_NE(uploadParams(videoToken).find("'pixels':'640x480','rotate':'90'"), std::string::npos)
      << uploadParams(videoToken);
  for (const auto& result : results) EXPECT_EQ(result.code, 200);
}

TEST_F(MediaMessages, DownloadsKeepTheBodysStates) {
  logIn();
  // The server is keyed by path, and url() builds addresses under the same /files/ prefix.
  files_.putFile("/files/clip.amr", "#!AMR\nfile-bytes");
  files_.putFile("/files/thumb.jpg", "thumb-bytes");
  // An image body has both a file and a thumbnail, so one message can run two downloads whose
  // states must not mix.
  auto image = foundation::make<QVImageMessageBody>();
  image->setRemotePath(url("clip.amr"));
  image->setLocalPath(path("got.amr"));
  image->setThumbnailRemotePath(url("thumb.jpg"));
  image->setThumbnailLocalPath(path("thumb.jpg"));
  const auto message = messageWith(image);
  const auto progress = std::make_shared<ProgressListener>();
  std::vector<SendResult> results;
  manager().downloadMediaMessage(message, progress, into(results));
  // The state changes within the call, before the loop has run, so a caller can see at once that a
  // download is on its way.
  EXPECT_EQ(image->mediaDownloadStatus(), kQVDownloadRunning);
  manager().downloadThumbnailMessage(message, {}, into(results));
  EXPECT_EQ(image->thumbnailDownloadStatus(), kQVDownloadRunning);
  // The two downloads may finish in either order. Both results must have code 200 and the message
  // is the same, so the checks do not depend on it.
  ASSERT_TRUE(h().pumpUntil([&] { return results.size() == 2; }, 10));
  EXPECT_EQ(results[0].code, 200);
  EXPECT_EQ(results[1].code, 200);
  EXPECT_EQ(results[0].message, message);
  EXPECT_EQ(image->mediaDownloadStatus(), kQVDownloadDone);
  EXPECT_EQ(image->thumbnailDownloadStatus(), kQVDownloadDone);
  EXPECT_EQ(foundation::files::read(path("got.amr")), "#!AMR\nfile-bytes");
  EXPECT_EQ(foundation::files::read(path("thumb.jpg")), "thumb-bytes");
  ASSERT_FALSE(progress->ratios.empty());
  EXPECT_FLOAT_EQ(progress->ratios.back(), 1.0f);

  // A file the server does not have fails, with the file's own text.
  auto file = foundation::make<QVFileMessageBody>();
  // Nothing was put on the server under this name, so the download passes the local checks and
  // fails at the server.
  file->setRemotePath(url("gone.bin"));
  file->setLocalPath(path("gone.bin"));
  results.clear();
  manager().downloadMediaMessage(messageWith(file), {}, into(results));
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  EXPECT_NE(results[0].code, 200);
  EXPECT_EQ(results[0].text, "文件下载回调失败");
  EXPECT_EQ(file->mediaDownloadStatus(), kQVDownloadFailed);
}

TEST_F(MediaMessages, DownloadsRefuseBodiesWithoutAFileOrPaths) {
  auto text = foundation::make<QVTextMessageBody>();
  auto location = foundation::make<QVLocationMessageBody>();
  // Has a remote path but no local one, so a single missing path is enough for the refusal.
  auto file = foundation::make<QVFileMessageBody>();
  file->setRemotePath(url("x"));
  // Both paths are set, which leaves the body's type as the one reason to refuse its thumbnail.
  auto voice = foundation::make<QVVoiceMessageBody>();
  voice->setRemotePath(url("x"));
  voice->setLocalPath(path("x"));
  const struct {
    const char* name;
    std::shared_ptr<QVMessage> message;
    bool thumbnail;
    int64_t code;
    const char* text;
  } cases[] = {
      {"text", messageWith(text), false, 170012, "消息体类型不正确"},
      {"location", messageWith(location), false, 170012, "消息体类型不正确"},
      {"no local path", messageWith(file), false, 170002, "本地路径或下载地址为空"},
      {"thumbnail of a voice clip", messageWith(voice), true, 170012, "消息体类型不正确"},
      {"thumbnail without paths", messageWith(foundation::make<QVImageMessageBody>()), true, 170002,
       "本地路径或下载地址为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SendResult> results;
    if (c.thumbnail) {
      manager().downloadThumbnailMessage(c.message, {}, into(results));
    } else {
      manager().downloadMediaMessage(c.message, {}, into(results));
    }
    // Refusals are answered half a second after the call, and moving the clock that far is enough
    // to see them.
    h().advance(0.5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, c.code);
    EXPECT_EQ(results[0].text, c.text);
    EXPECT_EQ(results[0].message, c.message);
  }
  // A refused download must leave the state at none; it never counts as running or failed.
  EXPECT_EQ(file->mediaDownloadStatus(), kQVDownloadNone);
}

TEST_F(MediaMessages, DeletingAReceivedMessageSendsItsServerIdAndReportsRefusals) {
  logIn();
  // Scripted for the valid deletion at the end; the refusals are answered locally.
  service_->answer(qvproto::kDeleteReadMessageType, 200);
  // Id, state and group flag are set after initWithReceiver, so they stand whatever it puts there.
  // The state is a parameter because one row needs a sent message.
  auto received = [](const std::string& id, int64_t state, bool group) {
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(kAccount, foundation::make<QVTextMessageBody>());
    message->setMessageId(id);
    message->setMessageState(state);
    message->setIsGroup(group);
    return message;
  };
  // The rows fail on one point each. withMessage tells whether the result carries the message: it
  // does for the first three, but not when the id does not have exactly one bar.
  const struct {
    const char* name;
    std::shared_ptr<QVMessage> message;
    int64_t code;
    const char* text;
    bool withMessage;
  } refusals[] = {
      {"no id", received("", kQVMessageStateReceived, false), 170002, "消息或消息id为空", true},
      {"group", received("L7|12", kQVMessageStateReceived, true), 170012, "目前只支持点对点", true},
      {"sent", received("L7|12", kQVMessageStateSent, false), 170012, "目前只支持删除接收消息", true},
      {"no bar", received("L712", kQVMessageStateReceived, false), 170012, "messageId is wrong", false},
      {"two bars", received("L7|12|3", kQVMessageStateReceived, false), 170012, "messageId is wrong", false},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    std::vector<SendResult> results;
    manager().deleteMessage(c.message, into(results));
    h().advance(0.5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, c.code);
    EXPECT_EQ(results[0].text, c.text);
    EXPECT_EQ(results[0].message != nullptr, c.withMessage);
  }

  // A well-formed id has two parts around one bar. The part after it, "12", is what the service
  // gets as the message version.
  const auto message = received("1456797600000|12", kQVMessageStateReceived, false);
  std::vector<SendResult> results;
  manager().deleteMessage(message, into(results));
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  EXPECT_EQ(results[0].code, 200);
  EXPECT_EQ(results[0].message, message);
  // Holds the version from the last matching frame, and stays empty if no deletion was sent, so
  // the final check covers that case too.
  std::string sentId;
  for (const auto& frame : service_->frames()) {
    if (!frame.decoded || frame.envelope.type() != qvproto::kDeleteReadMessageType) continue;
    DeleteReadMsgInner record;
    qvproto::decodePayload(record, frame.envelope.payload(), frame.envelope.plainlen());
    sentId = record.msgversion();
  }
  EXPECT_EQ(sentId, "12");
}

// A completion that asks again may be handed the answered number: by then the answered record
// is gone, and the new request's record stays.
TEST_F(MediaMessages, ACompletionThatAsksAgainMeetsNoOldRecordAndKeepsItsNewOne) {
  using Handler = void (QVDevice::*)(const QVResultDictionary&);
  // Both handlers take the same result type, so one loop can call them through a member pointer.
  const struct {
    const char* name;
    Handler handler;
  } answers[] = {{"download", &QVDevice::onDownloadFileCallback},
                 {"delete", &QVDevice::onDeleteReadMessageCallBack}};
  // No request was sent under this number; the test puts the record in the registry itself and
  // calls the handler by hand.
  constexpr uint32_t kAnsweredNo = 4711;
  const auto registry = QVShareData::sharedInstance();
  for (const auto& c : answers) {
    SCOPED_TRACE(c.name);
    // A separate record, so that the pointer comparison at the end can tell it from the answered
    // one.
    const auto next = std::make_shared<QVCallBackBlock>();
    next->setErrorCompletion([](const QVError&) {});
    bool ran = false;
    bool metOld = false;
    auto answered = std::make_shared<QVCallBackBlock>();
    // Looks up its own number first and registers the new record second. In the other order the
    // lookup would find the new record and prove nothing about the old one.
    answered->setOneObjectCompletion([&ran, &metOld, registry, next](const QVError&, const std::any&) {
      ran = true;
      metOld = registry->getCallbackOfClientNo(kAnsweredNo) != nullptr;
      registry->setCallback(next, kAnsweredNo);
    });
    registry->setCallback(std::move(answered), kAnsweredNo);
    (facade().*c.handler)(QVResultDictionary(kAnsweredNo, 200));
    // Runs whatever the handler has posted, so the completion is through before its results are
    // read. It writes to this round's locals by reference and must not run later.
    h().runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(metOld);
    // The handler must not clear the number after the completion has run, or it would take away
    // the record the completion just registered.
    EXPECT_EQ(registry->getCallbackOfClientNo(kAnsweredNo), next);
    // The registry is shared, so the leftover record is removed before the next round and the next
    // test use it.
    registry->removeCallBackForClientNo(kAnsweredNo);
  }
}

}  // namespace
