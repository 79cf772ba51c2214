#include "app/chat/ChatSounds.h"

#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"

media::SystemSoundID makeChatSound(const char* name) {
  const std::string path = foundation::Bundle::main().pathForResource(name, "caf");
  if (path.empty()) return media::kNoSystemSound;
  const media::SystemSoundID sound = media::SystemSound::create(path);
  if (sound == media::kNoSystemSound) foundation::log("Could not load %@, error code: %d", path, -1);
  return sound;
}
