#pragma once

#include <cstdint>

// Before a video call (placed or coming in): when the camera warning is switched on
// (QVShareData::isDisplayAuthWarn) and the system can tell, the user learns that the camera is
// not allowed, asked first when it never was. The call goes on in any case. Main thread.
void qvWarnAboutCameraAccess(int64_t callType);
