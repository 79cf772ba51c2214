#pragma once

#include "media/engine/voice/environment.h"

// Puts the phone's camera and renderer behind the video engine's seams: the cameras of the
// platform (each opened through its capture module and view) and, for every window handed to
// AddRenderer or SetLocalVideoWindow (a ui::View*), an OpenGL ES display inside that view.
namespace mediaengine {

void usePlatformModules(Environment& environment);

}  // namespace mediaengine
