#include "app/calls/VoipCallController.h"

void VoipCallController::setIsRandom(bool random) { isRandom_ = random; }
