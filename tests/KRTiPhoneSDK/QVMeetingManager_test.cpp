/*
 * Checks meetings from the request to the completion: creating, joining, leaving, inviting,
 * listing, member video and the notices of the service. A test calls the manager, finds the
 * waiting request with pendingClientNo, plays the core's answer through a qvslot function and
 * settles the queues; a few let the loopback service answer or read what it received with
 * sentRecords. What the core was told to do is read from the call log. Arguments refused by the
 * manager are answered half a second later, so those tests advance the clock.
 */
#include <gtest/gtest.h>

#include <functional>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/json.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeeting.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeetingResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/InviteJoinChatRoom.pb.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/servicecore/fakes/core_decipher.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using Meetings = CallTest;

// What one completion received.
struct Answer {
  // A value none of the tests expects as an answer, so an untouched entry stands out.
  int64_t code = -1;
  std::string description;
  std::any object;
};

// Collects the answers of one or more requests in the order they arrive, so a missing or doubled
// answer shows in the count.
struct Answers {
  std::vector<Answer> got;
  QVMeetingManager::Completion completion() {
    // The completion keeps a pointer to this object, which must therefore outlive each request it
    // was given to.
    return [this](const QVError& error, const std::any& object) {
      got.push_back({error.errorCode(), error.errorDescription(), object});
    };
  }
};

// The client sequence number under which a request waits; 0 when none.
uint32_t pendingClientNo() {
  // Tries the numbers 1 to 199 and returns the lowest that has a record. That is the right one as
  // long as a test has a single request waiting, so earlier ones must be answered first.
  for (uint32_t clientNo = 1; clientNo < 200; ++clientNo) {
    if (QVShareData::sharedInstance()->getCallbackOfClientNo(clientNo)) return clientNo;
  }
  return 0;
}

// The records of that type the service has received so far, in order.
template <class Record>
std::vector<Record> sentRecords(const loopback::LoopbackService& service, uint32_t type) {
  std::vector<Record> records;
  for (const auto& frame : service.frames()) {
    // The service sees frames of other types as well, such as those of the login; they are passed
    // over.
    if (!frame.decoded || frame.envelope.type() != type) continue;
    const MsgLiteInner& envelope = frame.envelope;
    // A length other than 0 marks an enciphered payload and gives the size of the plain text; with
    // 0 the payload is plain already.
    const std::string plain = envelope.plainlen() ? decipherAsCore(envelope.payload(), envelope.plainlen())
                                                  : envelope.payload();
    Record record;
    // Zero means decoded. A record that cannot be decoded is left out, so callers check the number
    // of records too.
    if (ProtoFrameBuffer::decodeMessage(&record, plain.data(), static_cast<int32_t>(plain.size())) == 0) {
      records.push_back(record);
    }
  }
  return records;
}

TEST_F(Meetings, ChecksFailHalfASecondLaterWithTheirTexts) {
  using Check = std::function<void(QVMeetingManager::Completion)>;
  auto& m = meetings();
  // Each call leaves out one argument that its method requires. The texts are the methods' own: a
  // missing meeting id is worded in two ways, and the microphone request speaks of the name.
  const struct {
    const char* name;
    Check call;
    const char* text;
  } cases[] = {
      {"create", [&](auto done) { m.createMultMeetingByType(std::make_shared<QVCreateMeetingParams>(), done); },
       "会议名称为空"},
      {"members", [&](auto done) { m.queryMeetingMembersByMeetingType(1, "", done); }, "会议id参数为空"},
      {"remove", [&](auto done) { m.removeMemberFromMultMeetingByMeetingType(1, "m", nullptr, done); },
       "成员账号参数为空"},
      {"dismiss", [&](auto done) { m.deleteMultMeetingByMeetingType(1, "", done); }, "会议id为空"},
      {"invite", [&](auto done) { m.inviteMembersJoinMultiMediaMeeting("m", false, std::vector<std::string>{}, done); },
       "邀请成员为空"},
      {"interphone", [&](auto done) { m.createInterphoneMeetingWithMembers(std::nullopt, done); }, "成员为空"},
      {"mic", [&](auto done) { m.controlMicInInterphoneMeeting("", done); }, "会议名称为空"},
      {"publish", [&](auto done) { m.publishSelfVideoFrameInVideoMeeting("", done); }, "会议id为空"},
      {"join", [&](auto done) { m.joinMeeting("", 1, "", done); }, "会议id参数为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;
    c.call(answers.completion());
    // Nothing may arrive at 0.4 seconds; the further 0.1 completes the half second.
    h().advance(0.4);
    EXPECT_TRUE(answers.got.empty());
    h().advance(0.1);
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_EQ(answers.got[0].code, 170002);
    EXPECT_EQ(answers.got[0].description, c.text);
  }
  // A refused join or create must not have dialled.
  EXPECT_TRUE(callLog("call:makeCall").empty());
}

TEST_F(Meetings, ACreateSendsTheDefaultsAndNeverThePasswordInTheClearThenJoinsTheLongId) {
  // Forty characters, ten more than the 30 that the application gets to see.
  const std::string longId(40, 'm');
  auto answer = std::make_shared<CreateMultimediaMeetingRespInner>();
  answer->set_meetingid(longId);
  // Prepared before the login, so the service can answer the create request by itself.
  service_->answer(qvproto::kCreateMultimediaMeetingType, 200, answer);
  logInThroughCore();

  auto params = std::make_shared<QVCreateMeetingParams>();
  // Zero is no usable type; the manager replaces it with its default, 1.
  params->meetingType = 0;
  params->meetingName = "Tea";
  params->meetingPwd = "secret123";
  params->autoJoin = true;
  Answers answers;
  meetings().createMultMeetingByType(params, answers.completion());
  // The defaults are written into the caller's own object, not into a private copy.
  EXPECT_EQ(params->meetingType, 1);
  EXPECT_EQ(params->voiceMod, 1);

  // The answer to the create starts the join without further action here, so a logged call shows
  // that both steps are done.
  ASSERT_TRUE(h().pumpUntil([&] { return !callLog("call:makeCall").empty(); }));
  // Looks through the raw bytes of each frame, whatever its type, so the clear password would also
  // be found outside the create request.
  for (const auto& frame : service_->frames()) EXPECT_EQ(frame.frame.find("secret123"), std::string::npos);
  const auto created =
      sentRecords<CreateMultimediaMeetingInner>(*service_, qvproto::kCreateMultimediaMeetingType);
  ASSERT_EQ(created.size(), 1u);
  const CreateMultimediaMeetingInner& sent = created[0];
  EXPECT_EQ(sent.meetingtype(), 1u);
  EXPECT_EQ(sent.voicemod(), 1u);
  EXPECT_NE(sent.meetingpwd(), "secret123");
  EXPECT_FALSE(sent.meetingpwd().empty());
  // The text sent is exactly what the helper makes of the password, and making it again gives the
  // same.
  EXPECT_EQ(sent.meetingpwd(), qvMeetingPasswordText("secret123"));

  // The answer's 40-character id is joined by its first 30 characters: the join dials the whole id.
  const std::string callId = meetings().curCallingMeetingId();
  EXPECT_EQ(callLog("call:makeCall"), std::vector<std::string>{"call:makeCall(" + callId + ",0," + longId + ")"});
  // The join passes on the password in the same converted form that the create sent.
  EXPECT_EQ(callLog("call:setUserData"),
            std::vector<std::string>{"call:setUserData(2,tel=;nickname=;confpwd=" + sent.meetingpwd() + ")"});
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningMeeting);
  // The join completes when its call is answered, so the core's event is played here.
  qvslot::onCallAnswered(callId.c_str());
  settle();
  h().advance(0.5);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].code, 200);
  // The completion gets the first 30 characters, although the call was dialled with all 40.
  EXPECT_EQ(qvValueOr<std::string>(answers.got[0].object), longId.substr(0, 30));
}

TEST_F(Meetings, ACreateWithoutJoinAnswersWithTheIdAndAnEmptyPasswordStaysEmpty) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  auto params = std::make_shared<QVCreateMeetingParams>();
  // Automatic joining is not asked for, so the answer to the create goes straight to the
  // completion.
  params->meetingName = "Tea";
  Answers answers;
  meetings().createMultMeetingByType(params, answers.completion());
  const uint32_t clientNo = pendingClientNo();
  // Zero would mean that no request was kept, and the slot below would have nothing to answer.
  ASSERT_NE(clientNo, 0u);
  qvslot::onCreateMultimediaMeeting(clientNo, 200, "room-7");
  settle();
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].code, 200);
  EXPECT_EQ(qvValueOr<std::string>(answers.got[0].object), "room-7");
  EXPECT_EQ(qvMeetingPasswordText(""), "");
}

TEST_F(Meetings, AJoinWhileACallRunsIsRefusedWithoutTheCore) {
  // Set by hand to stand for a running call; no call is really made.
  QVShareData::sharedInstance()->setRunningType(kQVRunningCall);
  Answers answers;
  meetings().joinMeeting("room-1", kQVMeetingVoice, "", answers.completion());
  h().advance(0.5);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].code, kQVErrorLineBusy);
  EXPECT_EQ(answers.got[0].description, "本地线路忙!");
  // Even a refusal hands back the meeting id, so the caller knows which join it belongs to.
  EXPECT_EQ(qvValueOr<std::string>(answers.got[0].object), "room-1");
  EXPECT_TRUE(callLog().empty());
  // The refused join must leave the state of the running call alone.
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningCall);
}

TEST_F(Meetings, AJoinDialsTheWholeIdButKeepsTheGivenNumber) {
  // Pairs the short id with the whole one, as the room list test further down shows a list doing.
  QVShareData::sharedInstance()->setLongMeetingId("short", "the-whole-meeting-id");
  meetings().joinMeetingAndIsKey("short", kQVMeetingVideo, "pw", false, nullptr);
  const std::string callId = meetings().curCallingMeetingId();
  // The user data has to be set before the call is made. The password "pw" does not appear in it,
  // as the call passes false for the key. The 1 in makeCall goes with a video meeting; voice
  // meetings are dialled with 0.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"call:setUserData(2,tel=;nickname=;confpwd=)",
                                                 "call:makeCall(" + callId + ",1,the-whole-meeting-id)"}));
  // The call's entry holds the call object, the kind of call and the meeting type, in that order.
  const auto entry = QVShareData::sharedInstance()->getVoIPCallBackOfCallId(callId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(qvValueOr<int64_t>(entry->argv2), kQVCallEntryMeeting);
  EXPECT_EQ(qvValueOr<int64_t>(entry->argv3), kQVMeetingVideo);
  // The application sees the number it gave, while the core dialled the whole id.
  EXPECT_EQ(qvValueOr<std::shared_ptr<VoIPCall>>(entry->argv1)->callee, "short");
}

TEST_F(Meetings, AFailedMeetingCallEndsTheJoinWithItsReason) {
  Answers answers;
  meetings().joinMeeting("room-1", kQVMeetingVoice, "", answers.completion());
  // The call ends before it was ever answered, so the release reason becomes the result of the
  // join.
  qvslot::onCallReleased(meetings().curCallingMeetingId().c_str(), 175404);
  settle();
  // The line is free again at once, while the completion still waits for its half second.
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
  h().advance(0.5);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].code, 175404);
  // The failure is told to the completion and not to the delegate as well.
  EXPECT_TRUE(delegate_->events.empty());
}

TEST_F(Meetings, AnInterphoneIsJoinedAsSoonAsItIsCreated) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  Answers answers;
  meetings().createInterphoneMeetingWithMembers(std::vector<std::string>{"ann", "bob"}, answers.completion());
  uint32_t clientNo = pendingClientNo();
  ASSERT_NE(clientNo, 0u);
  // The successful create leads straight into a join. The caller's completion is passed on to that
  // join, which is why no answer is there yet.
  qvslot::onCreateInterphoneMeeting(clientNo, 200, "ip-1");
  settle();
  const std::string callId = meetings().curCallingMeetingId();
  EXPECT_EQ(callLog("call:makeCall"), std::vector<std::string>{"call:makeCall(" + callId + ",0,ip-1)"});
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningMeeting);
  EXPECT_TRUE(answers.got.empty()) << "the join answers";

  // Frees the line before the second create, so that one starts from the same state as the first.
  meetings().exitMeeting();
  meetings().createInterphoneMeetingWithMembers(std::vector<std::string>{"ann"}, answers.completion());
  clientNo = pendingClientNo();
  // A failed create is not followed by a join; its code and id go directly to the completion,
  // which makes it the first answer to arrive.
  qvslot::onCreateInterphoneMeeting(clientNo, 500, "ip-2");
  settle();
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].code, 500);
  EXPECT_EQ(qvValueOr<std::string>(answers.got[0].object), "ip-2");
}

TEST_F(Meetings, LeavingStopsVideoAndSpeakerAndReleasesTheMeetingCall) {
  EXPECT_TRUE(meetings().exitMeeting()) << "also with no meeting";
  meetings().joinMeeting("room-1", kQVMeetingVoice, "", nullptr);
  const std::string callId = meetings().curCallingMeetingId();
  // Removes the lines of the join, so the log holds just what leaving does.
  ServiceLog::clear();
  EXPECT_TRUE(meetings().exitMeeting());
  // The order counts: video and loudspeaker are switched off before the call itself is released.
  EXPECT_EQ(callLog(), (std::vector<std::string>{"call:releaseVideoConference()", "call:setLoudSpeakerStatus(0)",
                                                 "call:releaseCall(" + callId + ",0)"}));
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing);
}

TEST_F(Meetings, MemberVideoNamesTheMeetingAndTheMemberByTheirRules) {
  // An id of 21 characters stays whole. Of the 24 characters below, the 8 from position 14 on,
  // counted from 0, remain and the last two go. Of 33 characters, the 16 from position 14 on
  // remain and the last three go.
  EXPECT_EQ(QVMeetingManagerImplement::shortMeetingId(std::string(21, 'a')), std::string(21, 'a'));
  EXPECT_EQ(QVMeetingManagerImplement::shortMeetingId("0123456789abcdEFGHIJKLxx"), "EFGHIJKL");
  EXPECT_EQ(QVMeetingManagerImplement::shortMeetingId("0123456789abcdEFGHIJKLMNOPQRSTxyz"), "EFGHIJKLMNOPQRST");
  // An account with a letter in it gets the prefix and a dollar sign. Fourteen digits that already
  // begin with the prefix stay as they are, and with an empty prefix nothing is added.
  EXPECT_EQ(QVMeetingManagerImplement::memberVideoAccount("8001234567890a", "900001"), "900001$8001234567890a");
  EXPECT_EQ(QVMeetingManagerImplement::memberVideoAccount("80000112345678", "800001"), "80000112345678");
  EXPECT_EQ(QVMeetingManagerImplement::memberVideoAccount("ann", "800001"), "800001$ann");
  EXPECT_EQ(QVMeetingManagerImplement::memberVideoAccount("ann", ""), "ann");

  // Serves as an address that is not null; its value is not used here.
  int view = 0;
  std::vector<std::string> seen;
  auto completion = [&](const QVError& error, const std::any& meeting, const std::any& member) {
    seen.push_back(std::to_string(error.errorCode()) + " " + error.errorDescription() + " " +
                   qvValueOr<std::string>(meeting) + " " + qvValueOr<std::string>(member));
  };
  const std::string meetingNo = "0123456789abcdEFGHIJKLxx";  // 24 characters
  // Port 0 is refused here and the null view in the next call. Both answers name the full meeting
  // number, not its short form.
  meetings().requestMemberVideoWithAccount("ann", &view, meetingNo, std::nullopt, 0, completion);
  meetings().requestMemberVideoWithAccount("ann", nullptr, meetingNo, std::nullopt, 7000, completion);
  h().advance(0.5);
  EXPECT_EQ(seen, (std::vector<std::string>{"170002 视频端口为空 " + meetingNo + " ann",
                                            "170002 显示UIView为空 " + meetingNo + " ann"}));
  EXPECT_TRUE(callLog().empty());

  seen.clear();
  // From here on the prefix is known, so "ann" is asked for as "800001$ann".
  QVShareData::sharedInstance()->setAppPrefix("800001");
  meetings().requestMemberVideoWithAccount("ann", &view, meetingNo, std::nullopt, 7000, completion);
  // The core gets the short id; the middle argument is empty because no password was given.
  EXPECT_EQ(callLog(), std::vector<std::string>{"call:requestMemberVideo(7000,EFGHIJKL,,800001$ann)"});
  h().advance(0.5);
  // The core's code 4711 arrives with an empty description, hence the two spaces.
  EXPECT_EQ(seen, std::vector<std::string>{"4711  " + meetingNo + " 800001$ann"}) << "the core's refusal";

  seen.clear();
  // A result of 0 means the core takes the request, so its answer is awaited instead of a refusal.
  FakeCallControl::script.results["requestMemberVideo"] = 0;
  meetings().requestMemberVideoWithAccount("ann", &view, meetingNo, std::string("pw"), 7000, completion);
  EXPECT_FALSE(QVShareData::sharedInstance()->getCallbackOfClientNo(static_cast<uint32_t>(-5)))
      << "kept apart from the pending requests";
  // The short id and the prefixed account together find the waiting completion. It is not used up
  // by an answer, so the second one reaches it too, while the cancel has no completion of its own.
  qvslot::onRequestConferenceMemberVideo(0, "EFGHIJKL", "800001$ann");
  qvslot::onRequestConferenceMemberVideo(0, "EFGHIJKL", "800001$ann");
  qvslot::onCancelConferenceMemberVideo(0, "EFGHIJKL", "800001$ann", 0);
  settle();
  // The application gets its full meeting number back, although the slot was given the short id.
  const std::string reached = "200 成功 " + meetingNo + " 800001$ann";
  EXPECT_EQ(seen, (std::vector<std::string>{reached, reached})) << "the same completion, twice; no cancel waits";
}

TEST_F(Meetings, AMemberListTeachesTheAppPrefixOnce) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  Answers answers;
  // The type asked for decides the class of the member objects; the static_cast below relies on
  // the interphone type given here.
  meetings().queryMeetingMembersByMeetingType(kQVMeetingInterphone, "ip-1", answers.completion());
  qvslot::onQueryMeetingMembers(pendingClientNo(), 200,
                                R"({"voipprefix":"800001","members":[{"member":"800001$ann","online":2,"mic":1}]})");
  settle();
  settle();
  EXPECT_EQ(QVShareData::sharedInstance()->appPrefix(), "800001");
  // The core is given the prefix together with the dollar sign that separates it from the account.
  EXPECT_EQ(callLog("call:setVideoConference"),
            std::vector<std::string>{"call:setVideoConferenceLocalNamePrefix(800001$)"});
  ASSERT_EQ(answers.got.size(), 1u);
  const auto members = qvValueOr<std::vector<std::shared_ptr<QVMeetingMember>>>(answers.got[0].object);
  ASSERT_EQ(members.size(), 1u);
  // The prefix is cut off again: "800001$ann" from the service becomes "ann".
  EXPECT_EQ(static_cast<QVInterphoneMeetingMember&>(*members[0]).number, "ann");

  // Clears the line written for the first list, so one caused by the next lists would show.
  ServiceLog::clear();
  meetings().queryMeetingMembersByMeetingType(kQVMeetingVoice, "m-1", answers.completion());
  qvslot::onQueryMeetingMembers(pendingClientNo(), 200, R"({"voipprefix":"800001","members":[]})");
  settle();
  meetings().queryMeetingMembersByMeetingType(kQVMeetingVoice, "m-1", answers.completion());
  // Text that is no JSON still ends the request, with an empty list.
  qvslot::onQueryMeetingMembers(pendingClientNo(), 200, "not json");
  settle();
  settle();
  EXPECT_TRUE(callLog("call:setVideoConference").empty()) << "the same prefix changes nothing";
  ASSERT_EQ(answers.got.size(), 3u);
  EXPECT_TRUE(qvValueOr<std::vector<std::shared_ptr<QVMeetingMember>>>(answers.got[2].object).empty());
}

TEST_F(Meetings, ARoomListRemembersLongIdsForJoining) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  Answers answers;
  meetings().listAllMultMeetingsByMeetingType(kQVMeetingVoice, "", answers.completion());
  // Thirty-five characters, so five are cut from the number the room shows.
  const std::string longId(35, 'x');
  // The joined text is a temporary that lives until the end of this statement, so its pointer is
  // valid for the length of the call.
  qvslot::onQueryMultiMediaMeetings(pendingClientNo(), 200,
                                    (R"({"meetings":[{"meetingid":")" + longId + R"(","name":"Tea"}]})").c_str());
  settle();
  ASSERT_EQ(answers.got.size(), 1u);
  const auto rooms = qvValueOr<std::vector<std::shared_ptr<QVMeetingRoom>>>(answers.got[0].object);
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]->roomNo, longId.substr(0, 30));
  // The list leaves the short number and the whole id paired, which a later join uses to dial the
  // whole one.
  EXPECT_EQ(QVShareData::sharedInstance()->longMeetingId(longId.substr(0, 30)), longId);
}

TEST_F(Meetings, ARoomNameThatIsNoUtf8KeepsEveryRoomOfTheList) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  Answers answers;
  meetings().listAllMultMeetingsByMeetingType(kQVMeetingVoice, "", answers.completion());
  // A lone 0xff byte can never occur in UTF-8. It is read as the character U+00FF, and the proper
  // UTF-8 of the second name must not suffer from that.
  qvslot::onQueryMultiMediaMeetings(pendingClientNo(), 200,
                                    "{\"meetings\":[{\"meetingid\":\"m1\",\"name\":\"Tea \xff\"},"
                                    "{\"meetingid\":\"m2\",\"name\":\"茶\"}]}");
  settle();
  ASSERT_EQ(answers.got.size(), 1u);
  const auto rooms = qvValueOr<std::vector<std::shared_ptr<QVMeetingRoom>>>(answers.got[0].object);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0]->roomName, "Tea \u00ff");
  EXPECT_EQ(rooms[1]->roomName, "茶");
}

TEST_F(Meetings, AnswersWithoutDataFinishTheirRequestsWithTheirObjects) {
  logInThroughCore();  // requests go out; the service leaves them unanswered
  Answers answers;
  auto member = foundation::make<QVVoIPAccount>();
  // The account object given here is the one that must come back with the answer; the other
  // requests mostly hand back the meeting id.
  member->setAccount("ann");
  meetings().removeMemberFromMultMeetingByMeetingType(1, "m-1", member, answers.completion());
  qvslot::onDeleteMemberMultiMediaMeeting(pendingClientNo(), 200);
  // Each request is finished before the next is made, so pendingClientNo can find no other than
  // the one meant.
  settle();
  meetings().deleteMultMeetingByMeetingType(1, "m-2", answers.completion());
  qvslot::onDismissMultiMediaMeeting(pendingClientNo(), 200);
  settle();
  meetings().inviteMembersJoinToVoiceMeeting("m-3", true, std::vector<std::string>{"1380"}, answers.completion());
  // An error changes the code but not the object: the meeting id still comes along.
  qvslot::onInviteJoinMultiMediaMeeting(pendingClientNo(), 404);
  settle();
  meetings().publishSelfVideoFrameInVideoMeeting("m-4", answers.completion());
  qvslot::onPublishVideo(pendingClientNo(), 200);
  settle();
  meetings().cancelPublishSelfVideoFrameInVideoMeeting("m-5", answers.completion());
  qvslot::onUnpublishVideo(pendingClientNo(), 200);
  settle();
  meetings().releaseMicInInterphoneMeeting("ip-1", answers.completion());
  // This answer does bring data, the name "bob", and the completion gets that instead of the
  // meeting id.
  qvslot::onControlInterphoneMic(pendingClientNo(), 200, "bob");
  settle();
  settle();
  ASSERT_EQ(answers.got.size(), 6u);
  // The same object by address, not an equal copy.
  EXPECT_EQ(qvValueOr<std::shared_ptr<QVVoIPAccount>>(answers.got[0].object), member);
  EXPECT_EQ(qvValueOr<std::string>(answers.got[1].object), "m-2");
  EXPECT_EQ(answers.got[2].code, 404);
  EXPECT_EQ(qvValueOr<std::string>(answers.got[2].object), "m-3");
  EXPECT_EQ(qvValueOr<std::string>(answers.got[4].object), "m-5");
  EXPECT_EQ(qvValueOr<std::string>(answers.got[5].object), "bob");
  // Each answer removed its record, so no request is left waiting.
  EXPECT_EQ(pendingClientNo(), 0u);
}

TEST_F(Meetings, EveryInvitationGoesWithoutUserData) {
  logInThroughCore();
  const std::vector<std::string> members{"1380"};
  Answers answers;
  // Three methods send the same invitation. The last is also given two texts, which must not
  // appear in what is sent.
  meetings().inviteMembersJoinMultiMediaMeeting("m-1", true, members, answers.completion());
  meetings().inviteMembersJoinToVoiceMeeting("m-1", true, members, answers.completion());
  meetings().inviteMembersJoinMultiMediaMeetingAndSDKUserData("m-1", true, members, "sdk=1", "service=2",
                                                              answers.completion());
  std::vector<InviteJoinChatRoomInner> sent;
  ASSERT_TRUE(h().pumpUntil([&] {
    // Assigns the whole list anew on each try, so records seen before are not counted twice.
    sent = sentRecords<InviteJoinChatRoomInner>(*service_, qvproto::kInviteJoinChatRoomType);
    return sent.size() == 3;
  }));
  for (const auto& invitation : sent) {
    // Comparing the serialized bytes covers all the fields at once, including those not checked by
    // name.
    EXPECT_EQ(invitation.SerializeAsString(), sent[0].SerializeAsString());
    EXPECT_EQ(invitation.meetingnumber(), "m-1");
    EXPECT_TRUE(invitation.userdata().empty());
  }
  // Half a second is the delay of a refusal, so silence after it shows that none of the three was
  // refused.
  h().advance(0.5);
  EXPECT_TRUE(answers.got.empty()) << "each waits for its answer";
}

TEST(MeetingInvitation, LandingCallsAreNotVoIPAccounts) {
  // The flag true means calls to ordinary numbers and gives isvoip 0; false gives 1, as the last
  // check shows.
  const auto json = foundation::json::parse(QVMeetingManagerImplement::invitationMembers({"1380", "1390"}, true));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, (foundation::Value{{"members", {{{"useracc", "1380"}, {"isvoip", 0}}, {{"useracc", "1390"}, {"isvoip", 0}}}}}));
  EXPECT_EQ(foundation::json::parse(QVMeetingManagerImplement::invitationMembers({"a"}, false))->at("members")[0]["isvoip"], 1);
}

TEST_F(Meetings, NoticesReachTheDelegateAndTheEndingOnesEndTheMeetingFirst) {
  meetings().joinMeeting("c1", kQVMeetingVoice, "", nullptr);
  // Drops the lines of the join, so the log shows just what the notice causes.
  ServiceLog::clear();
  // The notice names the meeting that was joined, c1, and its type 303 is one of those that end
  // it.
  qvslot::onReceiveMultimediaMeetingMessage(303, R"({"var":303,"chatroomid":"c1"})");
  settle();
  EXPECT_EQ(delegate_->notices, std::vector<std::string>{"voice 303"});
  // Recorded inside the delegate's method, so it shows that the meeting had ended before the
  // delegate was told.
  EXPECT_EQ(delegate_->runningTypeAtNotice, kQVRunningNothing);
  // Just the loudspeaker is switched off; unlike leaving by oneself, no release of the call
  // follows.
  EXPECT_EQ(callLog(), std::vector<std::string>{"call:setLoudSpeakerStatus(0)"});

  // The first notice ended the meeting, so the state is set again by hand for the second.
  QVShareData::sharedInstance()->setRunningType(kQVRunningMeeting);
  facade().setDelegate({});
  qvslot::onReceiveMultimediaMeetingMessage(603, R"({"roomid":"r1"})");
  settle();
  EXPECT_EQ(QVShareData::sharedInstance()->runningType(), kQVRunningNothing) << "also without a delegate";
  // Puts the delegate back, since the checks below read its notices.
  facade().setDelegate(delegate_);

  delegate_->notices.clear();
  // Of these eleven types six are passed on: 201 and 206 as interphone, 301 and 306 as voice, 601
  // and 609 as video. The neighbours 207, 300, 307, 600 and 610 are dropped.
  for (const uint32_t type : {201u, 206u, 207u, 300u, 301u, 306u, 307u, 600u, 601u, 609u, 610u}) {
    qvslot::onReceiveMultimediaMeetingMessage(type, R"({"who":"ann"})");
  }
  // 301 is a type that was just passed on, so it is the text that stops these three: no JSON,
  // empty and null.
  qvslot::onReceiveMultimediaMeetingMessage(301, "not json");
  qvslot::onReceiveMultimediaMeetingMessage(301, "");
  qvslot::onReceiveMultimediaMeetingMessage(301, nullptr);
  settle();
  const std::vector<std::string> expected = {"interphone 201", "interphone 206", "voice 301",
                                             "voice 306",      "video 601",      "video 609"};
  // The whole list is compared, so order, extra notices and missing ones all count.
  EXPECT_EQ(delegate_->notices, expected);
}

}  // namespace
