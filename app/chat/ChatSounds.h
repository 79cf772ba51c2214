#pragma once

#include "platform/media/system_sound.h"

// A short system sound from the app resource "<name>.caf"; no sound when the resource is missing
// or cannot be made (the failure is logged).
media::SystemSoundID makeChatSound(const char* name);
