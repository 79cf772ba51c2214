#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

class QVDevice;
class QVMessage;
class QVMessageBody;

// The UTF-8 text of a Base64 field of a received record; nothing when it does not decode or is
// not UTF-8.
std::optional<std::string> qvIncomingBase64Text(const std::string& base64);
// The command object of a group command's or a delete notice's Base64 user data. The service
// writes some commands with single quotes: the text as it is is tried first, so that a
// double-quoted command whose values hold an apostrophe (a nickname) still decodes.
std::optional<foundation::Value> qvIncomingCommandObject(const std::string& userData);

// The body of a received record (chat or desk) of type `msgType`, its content already decoded:
// text, voice, video, picture, location, file and call records. Null for any other type and for
// a location whose content is not JSON. File URLs without "http://" hang below the facade's
// access server. A call record takes its call type from the message's user data and clears it.
std::shared_ptr<QVMessageBody> qvIncomingBody(const foundation::Value& record, int64_t msgType,
                                              const std::string& content, QVMessage& message,
                                              const QVDevice& device);
