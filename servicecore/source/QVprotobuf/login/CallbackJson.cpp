#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

#include "servicecore/source/QVprotobuf/login/Base64.h"

#include <charconv>

namespace qvproto {
namespace {

// Hands `item` to `object`, or frees it when either could not be made.
cJSON* attach(cJSON* object, const char* key, cJSON* item) {
  if (cJSON_AddItemToObjectCS(object, key, item)) {
    return item;
  }
  cJSON_Delete(item);
  return nullptr;
}

}  // namespace

JsonPtr makeJsonObject() {
  return JsonPtr(cJSON_CreateObject());
}

void addNumber(cJSON* object, const char* key, uint64_t value) {
  // cJSON keeps numbers as doubles, which lose digits above 2^53: a message version near 2^64
  // would come out rounded. A raw item carries the decimal digits into the text unchanged, and
  // it is still a JSON number to whoever parses the text.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits - 1, value);
  *result.ptr = '\0';
  attach(object, key, cJSON_CreateRaw(digits));
}

void addText(cJSON* object, const char* key, const std::string& text) {
  attach(object, key, cJSON_CreateString(text.c_str()));
}

void addBool(cJSON* object, const char* key, bool value) {
  attach(object, key, cJSON_CreateBool(value));
}

void addBase64(cJSON* object, const char* key, std::string_view bytes) {
  attach(object, key, cJSON_CreateString(base64Encode(bytes).c_str()));
}

cJSON* addObject(cJSON* object, const char* key) {
  return attach(object, key, cJSON_CreateObject());
}

cJSON* addArray(cJSON* object, const char* key) {
  return attach(object, key, cJSON_CreateArray());
}

cJSON* appendObject(cJSON* array) {
  cJSON* child = cJSON_CreateObject();
  if (cJSON_AddItemToArray(array, child)) {
    return child;
  }
  cJSON_Delete(child);
  return nullptr;
}

std::string printJson(const cJSON* root) {
  char* text = cJSON_Print(root);
  if (text == nullptr) {
    return {};
  }
  std::string result(text);
  cJSON_free(text);
  return result;
}

}  // namespace qvproto
