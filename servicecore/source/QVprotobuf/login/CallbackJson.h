#pragma once

#include <cjson/cJSON.h>
#include <google/protobuf/repeated_ptr_field.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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
// A JSON true or false.
void addBool(cJSON* object, const char* key, bool value);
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

// How a field of a record is written into its JSON object.
enum class JsonForm {
  kText,          // a string, up to its first zero byte
  kBase64,        // a string holding the Base64 form of all its bytes
  kNumber,        // a number
  kNumberPlusOne  // a number, one more than the field (counted from 1 on the client side)
};

// One key of a record's JSON, written only when its field is present. Tables of these spell out
// a record's JSON in the order the client API reads it.
template <typename Record>
struct JsonField {
  using Has = bool (Record::*)() const;
  using Text = const std::string& (Record::*)() const;
  using Number = uint32_t (Record::*)() const;

  constexpr JsonField(const char* key, Has has, Text text, JsonForm form = JsonForm::kText)
      : key(key), has(has), text(text), form(form) {}
  constexpr JsonField(const char* key, Has has, Number number, JsonForm form = JsonForm::kNumber)
      : key(key), has(has), number(number), form(form) {}

  const char* key;
  Has has;
  Text text = nullptr;
  Number number = nullptr;
  JsonForm form;
};

// Adds a key to `object` for each field of `fields` that `record` holds, in table order.
template <typename Record, size_t N>
void addPresentFields(cJSON* object, const Record& record, const JsonField<Record> (&fields)[N]) {
  for (const JsonField<Record>& field : fields) {
    if (!(record.*field.has)()) {
      continue;
    }
    switch (field.form) {
      case JsonForm::kText:
        addText(object, field.key, (record.*field.text)());
        break;
      case JsonForm::kBase64:
        addBase64(object, field.key, (record.*field.text)());
        break;
      case JsonForm::kNumber:
        addNumber(object, field.key, (record.*field.number)());
        break;
      case JsonForm::kNumberPlusOne:
        addNumber(object, field.key, uint64_t{(record.*field.number)()} + 1);
        break;
    }
  }
}

// A list answer: `root` (which may hold keys already) gets the array `key` with one object per
// entry, its present fields and then what `addMore` adds, and is printed. Nothing, not an empty
// array, when there are no entries.
template <typename Entry, size_t N>
std::optional<std::string> entriesJson(cJSON* root, const char* key,
                                       const google::protobuf::RepeatedPtrField<Entry>& entries,
                                       const JsonField<Entry> (&fields)[N],
                                       std::type_identity_t<void (*)(cJSON*, const Entry&)> addMore = nullptr) {
  if (entries.empty()) {
    return std::nullopt;
  }
  cJSON* list = addArray(root, key);
  for (const Entry& entry : entries) {
    cJSON* object = appendObject(list);
    addPresentFields(object, entry, fields);
    if (addMore != nullptr) {
      addMore(object, entry);
    }
  }
  return printJson(root);
}

}  // namespace qvproto
