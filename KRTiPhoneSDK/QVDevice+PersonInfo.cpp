// Person info, user states and the own devices.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVPendingRequest.h"
#include "KRTiPhoneSDK/QVPersonInfo.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "servicecore/source/KRTClient.h"

namespace {

using DeviceStates = std::vector<std::shared_ptr<QVMultiDeviceState>>;
using UserStates = std::vector<std::shared_ptr<QVUserState>>;

// What getUserState keeps in the pending record: one account asked for, or a list.
constexpr int64_t kUserStateSingle = 1;
// Equal to a default int64_t, so a record whose argv1 holds no int64_t reads as the list form in
// onGetUserState. Both flags must stay int64_t: std::any keeps the exact type it was given, and
// the answer is read back as int64_t.
constexpr int64_t kUserStateList = 0;

// The completion as the pending record keeps it: the answer's object, of type T, or a
// default T when the answer has none of that type.
template <class T>
QVCallBackBlock::OneObjectCompletion personObjectCompletion(std::function<void(const QVError&, T)> completion) {
  // T is fixed here, while the record stores one completion type for every request. The object a
  // handler passes must therefore hold exactly T; another type, even a closely related one,
  // reaches the caller as a default T.
  return [completion = std::move(completion)](const QVError& error, const std::any& object) {
    completion(error, qvValueOr<T>(object));
  };
}

// The rule of every request here: a record under the client sequence number when the core
// took the request and a completion waits for it; otherwise the completion hears the core's
// result 0.5 s later, with `onRefusal`'s object.
template <class T>
void keepPersonRequest(QVDevice& device, int result, uint32_t clientNo,
                              std::function<void(const QVError&, T)> completion, std::any argv1, T onRefusal) {
  // Without a completion no record is kept, so the answer's handler stops at its record check. For
  // setPersonInfo this also means the version in the answer is not written to the info.
  if (!completion) return;
  // Zero cannot serve as a record key. A result of 0 with client number 0 thus takes the delayed
  // path below, and the completion gets errorWithCode(0) with the refusal object.
  if (result == 0 && clientNo != 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->setOneObjectCompletion(personObjectCompletion(std::move(completion)));
    record->argv1 = std::move(argv1);
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  const QVError error = QVError::errorWithCode(result);
  // Everything is captured by value because this call has returned by the time the block runs.
  device.performBolockDelayOnCurThread(
      [completion = std::move(completion), error, onRefusal = std::move(onRefusal)] { completion(error, onRefusal); });
}

// Refuses a request before the core is asked.
template <class T>
void refusePersonRequest(QVDevice& device, std::function<void(const QVError&, T)> completion,
                                const char* text) {
  if (!completion) return;
  // Only the pointer to the text is captured, so it must outlive the delay; the callers pass
  // string literals.
  device.performBolockDelayOnCurThread(
      [completion = std::move(completion), text] { completion(QVError(kQVErrorEmptyValue, text), T{}); });
}

}  // namespace

// A null info is still sent to the core, as null texts and sex 0, and the core's result decides
// what happens next.
void QVDevice::setPersonInfo(std::shared_ptr<QVPersonInfo> info, PersonInfoCompletion completion) {
  uint32_t clientNo = 0;
  const int result =
      info ? KRTClient::setPersonInfo(&clientNo, info->nickName().c_str(), static_cast<int32_t>(info->sex()),
                                      info->birth().c_str(), info->sign().c_str())
           : KRTClient::setPersonInfo(&clientNo, nullptr, 0, nullptr, nullptr);
  // The same object is passed twice: as argv1, for onSetPersonInfo to put the new version in, and
  // as the object the completion gets on a refusal.
  keepPersonRequest<std::shared_ptr<QVPersonInfo>>(*this, result, clientNo, std::move(completion), info, info);
}

void QVDevice::getPersonInfo(PersonInfoCompletion completion) { getOtherPersonInfoWith(username(), std::move(completion)); }

void QVDevice::getOtherPersonInfoWith(const std::string& account, PersonInfoCompletion completion) {
  uint32_t clientNo = 0;
  const int result = KRTClient::getPersonInfo(&clientNo, account.c_str());
  // The account is kept because onGetPersonInfoData writes it into the info that the answer
  // brings.
  keepPersonRequest<std::shared_ptr<QVPersonInfo>>(*this, result, clientNo, std::move(completion), account, nullptr);
}

void QVDevice::getUserState(const std::optional<std::string>& account, UserStateCompletion completion) {
  if (!account) return refusePersonRequest(*this, std::move(completion), "账号为空");
  // One account goes through the same core call as a list, with a count of 1; only the flag kept
  // in the record tells the two apart when the answer comes.
  const char* accounts[] = {account->c_str()};
  uint32_t clientNo = 0;
  const int result = KRTClient::getUserState(&clientNo, accounts, 1);
  keepPersonRequest<std::shared_ptr<QVUserState>>(*this, result, clientNo, std::move(completion), kUserStateSingle,
                                                  nullptr);
}

void QVDevice::getUsersState(const std::optional<std::vector<std::string>>& accounts, UserStatesCompletion completion) {
  if (!accounts || accounts->empty()) return refusePersonRequest(*this, std::move(completion), "账号数组为空");
  // These pointers refer to the strings inside accounts and hold only while that vector is
  // unchanged, here for the length of the core call.
  std::vector<const char*> texts;
  for (const auto& account : *accounts) texts.push_back(account.c_str());
  uint32_t clientNo = 0;
  const int result = KRTClient::getUserState(&clientNo, texts.data(), static_cast<int32_t>(texts.size()));
  keepPersonRequest<UserStates>(*this, result, clientNo, std::move(completion), kUserStateList, {});
}

void QVDevice::getMineOnlineMultiDevice(DeviceStatesCompletion completion) {
  uint32_t clientNo = 0;
  const int result = KRTClient::getOnlineMultiDevice(&clientNo);
  // Nothing about the request needs remembering, so argv1 stays empty; a refusal hands over an
  // empty list.
  keepPersonRequest<DeviceStates>(*this, result, clientNo, std::move(completion), {}, {});
}

void QVDevice::onSetPersonInfo(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  const auto info = qvValueOr<std::shared_ptr<QVPersonInfo>>(record->argv1);
  // The record shares the caller's object, so the new version shows in the info the caller already
  // holds, before its completion runs.
  if (info) info->setVersion(qvValueOr<uint64_t>(result[kQVResultCallbackData]));
  if (const auto& completion = record->oneObjectCompletion()) completion(pendingAnswerError(result), info);
}

void QVDevice::onGetPersonInfoData(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  const auto info = qvValueOr<std::shared_ptr<QVPersonInfo>>(result[kQVResultCallbackData]);
  if (info) info->setUserAcc(qvValueOr<std::string>(record->argv1));
  if (const auto& completion = record->oneObjectCompletion()) completion(pendingAnswerError(result), info);
}

void QVDevice::onGetUserState(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  const auto& completion = record->oneObjectCompletion();
  if (!completion) return;
  const auto states = qvValueOr<UserStates>(result[kQVResultCallbackData]);
  // The object's type must match the T the request was kept with: one shared pointer for
  // getUserState, the whole vector for getUsersState. A single request answered with an empty list
  // completes with a null state, since front() on an empty vector is undefined.
  if (qvValueOr<int64_t>(record->argv1) == kUserStateSingle) {
    completion(pendingAnswerError(result), states.empty() ? nullptr : states.front());
  } else {
    completion(pendingAnswerError(result), states);
  }
}

// Looks up no pending record: the state goes to the delegate, not to a completion. Data of another
// type arrives there as an empty list.
void QVDevice::onMessage_ReceiveMultiDevicesState(const QVResultDictionary& result) {
  if (const auto target = delegate()) target->onReceiveMultiDeviceState(qvValueOr<DeviceStates>(result[kQVResultCallbackData]));
}
