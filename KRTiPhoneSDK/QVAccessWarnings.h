#pragma once

#include <cstdint>

// Before a video call (placed or coming in): when the access warnings are switched on
// (QVShareData::isDisplayAuthWarn) and the system can tell, the user learns that the camera is
// not allowed, asked first when it never was. The call goes on in any case. Main thread.
void qvWarnAboutCameraAccess(int64_t callType);

// At login, with the warnings switched on and a system that asks about recording: the user is
// asked whether the app may use the microphone and is told where to allow it when refusing.
// The login does not wait for the answer. Main thread.
void qvAskForMicrophoneAccess();
