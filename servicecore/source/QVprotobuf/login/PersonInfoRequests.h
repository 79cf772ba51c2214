#pragma once

#include "servicecore/source/QVprotobuf/login/GetUserState.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfo.pb.h"
#include "servicecore/source/QVprotobuf/login/QueryPersonInfo.pb.h"

#include <cstdint>

// Fill rules of the person-info and user-state requests. Each returns 0 or 171130; on 171130
// nothing may be sent.
namespace qvproto {

inline constexpr uint32_t kSetPersonInfoType = 23;
inline constexpr uint32_t kGetPersonInfoType = 24;
inline constexpr uint32_t kGetUserStateType = 71;

// The user's own profile values. Unlike elsewhere, an empty text is a value here: each text that
// is not null is sent, empty or not; sex only when it is 0 or more. 171130: nothing to send.
int fillPersonInfo(PersonInfoInner& record, const char* nickname, int32_t sex, const char* birth, const char* sign);

// 171130: no account.
int fillQueryPersonInfo(QueryPersonInfoInner& record, const char* account);

// One entry per account, in order, repeats included. 171130: no array, a count below 1, or a null
// entry among the first `count`. The three-second spacing of these queries is the caller's.
int fillGetUserState(GetUserStateInner& record, const char* const* accounts, int32_t count);

}  // namespace qvproto
