#pragma once

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Helpers for the JSON texts that the service core hands the client API. cJSON keeps keys in
// insertion order, so a writer adds keys exactly in the order the client API reads them.
// Keys must be string literals: they are referenced, not copied.
namespace qvproto {

struct JsonDeleter {
  void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

JsonPtr makeJsonObject();

// A JSON number written from its decimal digits, exact for every 64-bit value.
void addNumber(cJSON* object, const char* key, uint64_t value);
// A JSON string of `text` up to its first zero byte, as the client API has always read it.
void addText(cJSON* object, const char* key, const std::string& text);
// A JSON string holding the Base64 form of all of `bytes`.
void addBase64(cJSON* object, const char* key, std::string_view bytes);
// A new object under `key`, owned by `object`; null only when memory runs out.
cJSON* addObject(cJSON* object, const char* key);
// A new array under `key`, owned by `object`.
cJSON* addArray(cJSON* object, const char* key);
// A new object appended to `array`.
cJSON* appendObject(cJSON* array);

// The text of `root` from cJSON's formatted printer (one key a line, tab-indented), the form
// the client API has always been handed; empty only when memory runs out.
std::string printJson(const cJSON* root);

}  // namespace qvproto
