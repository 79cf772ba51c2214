#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "platform/foundation/value.h"

// Value types of meetings: the create parameters, rooms, members and the server's notices.

// Meeting types.
inline constexpr int64_t kQVMeetingVoice = 1;
inline constexpr int64_t kQVMeetingVideo = 2;
inline constexpr int64_t kQVMeetingInterphone = 3;

struct QVCreateMeetingParams {
  int64_t meetingType = kQVMeetingVoice;  // 0 is sent as 1
  bool autoClose = false;
  bool autoDelete = false;
  bool autoJoin = false;  // join the new meeting once it is created
  std::string keywords;
  std::string meetingName;  // must not be empty
  std::string meetingPwd;   // empty for none; never sent in plain
  int64_t square = 0;
  int64_t voiceMod = 0;  // 0 is sent as 1
};

// One room of a room list.
struct QVMeetingRoom {
  explicit QVMeetingRoom(int64_t type) : meetingType(type) {}
  virtual ~QVMeetingRoom() = default;
  int64_t meetingType;
  std::string roomNo;  // ids longer than 30 characters are cut to 30 (the whole id is remembered)
  std::string roomName;
  std::string creator;
  int64_t square = 0;
  std::string keywords;
  int64_t joinNum = 0;
  bool isValidate = false;
};
struct QVMultiVoiceMeetingRoom : QVMeetingRoom {
  QVMultiVoiceMeetingRoom() : QVMeetingRoom(kQVMeetingVoice) {}
};
struct QVMultiVideoMeetingRoom : QVMeetingRoom {
  QVMultiVideoMeetingRoom() : QVMeetingRoom(kQVMeetingVideo) {}
};

// One member of a member list.
struct QVMeetingMember {
  explicit QVMeetingMember(int64_t type) : meetingType(type) {}
  virtual ~QVMeetingMember() = default;
  int64_t meetingType;
  int64_t role = 0;
};
struct QVMultiVoiceMeetingMember : QVMeetingMember {
  QVMultiVoiceMeetingMember() : QVMeetingMember(kQVMeetingVoice) {}
  std::shared_ptr<QVVoIPAccount> account;
};
struct QVInterphoneMeetingMember : QVMeetingMember {
  QVInterphoneMeetingMember() : QVMeetingMember(kQVMeetingInterphone) {}
  std::string number;
  bool isOnline = false;
  bool isMic = false;  // holds the microphone
};
struct QVMultiVideoMeetingMember : QVMeetingMember {
  QVMultiVideoMeetingMember() : QVMeetingMember(kQVMeetingVideo) {}
  std::shared_ptr<QVVoIPAccount> voipAccount;
  int64_t videoState = 0;
  std::string videoSource;
};

using QVVoIPAccountList = std::vector<std::shared_ptr<QVVoIPAccount>>;

// Notices the server pushes about meetings.
struct QVInterphoneMeetingMsg {  // 201-206
  uint64_t type = 0;
  std::string interphoneId;
  std::string dateCreated;
  std::string fromVoip;
  std::vector<std::string> joinArr;  // 202
  std::vector<std::string> exitArr;  // 203
  std::string voip;                  // 205, 206
};
struct QVMultiVoiceMeetingMsg {  // 301-306
  uint64_t type = 0;
  std::string roomNo;
  QVVoIPAccountList joinArr;    // 301
  QVVoIPAccountList exitArr;    // 302
  std::shared_ptr<QVVoIPAccount> who;  // 304
  QVVoIPAccountList refuseArr;  // 306
};
struct QVMultiVideoMeetingMsg {  // 601-609
  uint64_t type = 0;
  std::string roomNo;
  QVVoIPAccountList joinArr;    // 601
  QVVoIPAccountList exitArr;    // 602
  std::shared_ptr<QVVoIPAccount> who;  // 604, 607, 608
  int64_t videoState = 0;
  std::string videoSource;
  QVVoIPAccountList refuseArr;  // 609
};

// Member accounts come as texts that may carry the application's prefix before a "$" (at
// index 6 or 8). The text without that prefix.
std::string qvStripAppPrefix(std::string_view text);
// The account of such a text: without the prefix (then an account of the service), or whole,
// an account of the service when it is "8" and 13 or 15 more characters.
std::shared_ptr<QVVoIPAccount> qvVoIPAccountFromText(std::string_view text);
// An account of the service by its form: "8" and 13 or 15 more characters.
bool qvLooksLikeVoIPNumber(std::string_view text);

// The room list of a list answer ({"meetings": [...]}) for voice (1) or video (2) meetings;
// `longIds` gets the whole id of each room id longer than 30 characters under its first 30.
using QVLongMeetingIds = std::vector<std::pair<std::string, std::string>>;
std::vector<std::shared_ptr<QVMeetingRoom>> qvMeetingRooms(const foundation::Value& answer, int64_t meetingType,
                                                           QVLongMeetingIds& longIds);
// The member list of a member answer ({"members": [...]}) for a meeting of `meetingType`.
std::vector<std::shared_ptr<QVMeetingMember>> qvMeetingMembers(const foundation::Value& answer,
                                                               int64_t meetingType);

// A parsed notice: exactly one of the three is set, or none for a type outside 201-206,
// 301-306 and 601-609.
struct QVMeetingNotice {
  std::shared_ptr<QVInterphoneMeetingMsg> interphone;
  std::shared_ptr<QVMultiVoiceMeetingMsg> voice;
  std::shared_ptr<QVMultiVideoMeetingMsg> video;
};
QVMeetingNotice qvMeetingNotice(uint32_t type, const foundation::Value& notice);

// The first 30 characters stand for a longer meeting id.
inline constexpr std::size_t kQVShortMeetingIdLength = 30;
