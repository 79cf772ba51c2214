#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Keys under which a decoded answer travels from the parse queue to a facade handler.
inline constexpr const char* kQVResultClientNo = "qv.quintavel.message.clientno";  // uint32_t
inline constexpr const char* kQVResultReason = "qv.quintavel.message.reason";      // int32_t
// The decoded result: a model object, a list of them, a number or a text, by slot.
inline constexpr const char* kQVResultCallbackData = "qv.quintavel.message.callbackData";
inline constexpr const char* kQVResultId = "qv.quintavel.message.id";  // std::string

// The value held by `value` when it holds a T; `fallback` otherwise (never throws).
template <class T>
T qvValueOr(const std::any& value, T fallback = {}) {
  const T* held = std::any_cast<T>(&value);
  return held ? *held : fallback;
}

// The dictionary in which a work item hands one decoded answer to a facade handler on the main
// thread. A copyable value; it belongs to one thread at a time.
class QVResultDictionary {
 public:
  QVResultDictionary() = default;
  // The start of every answer's dictionary: its client sequence number and result code.
  QVResultDictionary(uint32_t clientNo, int32_t reason) {
    set(kQVResultClientNo, clientNo);
    set(kQVResultReason, reason);
  }

  void set(std::string_view key, std::any value) { values_[std::string(key)] = std::move(value); }
  // The value under `key`; an empty value when there is none.
  const std::any& operator[](std::string_view key) const {
    static const std::any kNone;
    const auto found = values_.find(key);
    return found == values_.end() ? kNone : found->second;
  }

 private:
  std::map<std::string, std::any, std::less<>> values_;
};

// Keys of the call events' dictionaries.
inline constexpr const char* kQVVoIPCallId = "qv.quintavel.message.voip.callid";          // std::string
inline constexpr const char* kQVVoIPCallType = "qv.quintavel.message.voip.calltype";      // int32_t
inline constexpr const char* kQVVoIPCallerId = "qv.quintavel.message.voip.callerid";      // std::string
inline constexpr const char* kQVVoIPCallerData = "qv.quintavel.message.voip.callerdata";  // std::string
inline constexpr const char* kQVVoIPMember = "voip";        // std::string
inline constexpr const char* kQVVoIPWidth = "width";        // int32_t
inline constexpr const char* kQVVoIPHeight = "height";      // int32_t
inline constexpr const char* kQVVoIPIsConference = "isConf";  // bool
