#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/object.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/value.h"

// A text field of a reply model. No value (the key was missing or JSON null) is not the empty
// text: the dictionary form leaves the first out and keeps the second.
using ReplyText = std::optional<std::string>;

namespace reply {

// Which forms of a model carry a field besides the model built from the reply and its
// dictionary form.
enum class Kept {
  ArchiveAndCopy,
  CopyOnly,
  Neither,
};

// How reply values are read, the same in every model.
// Texts as they come; numbers and booleans as their decimal text; anything else no value.
ReplyText readText(const foundation::Value& value);
// Ids are texts that the server may send as numbers; no value gives the empty text.
std::string readId(const foundation::Value& value);
// Numbers as they come, texts by their leading number; no value 0.
double readNumber(const foundation::Value& value);
// True for a non-zero number, true, or a text beginning (after blanks) with Y, y, T, t or 1-9.
bool readBoolean(const foundation::Value& value);
// Whole numbers: a fraction is cut off, a text read by its leading integer; no value 0.
std::int64_t readInteger(const foundation::Value& value);

// For getters with a default: the text, or the fallback when it has no value or is empty.
std::string textOr(const ReplyText& text, std::string_view fallback);

// One field of a reply model: its reply key (also its archive key), its kind, and the member
// that holds it. Built once per model class in its table of fields (see ReplyModel). The
// getter, when given, is what the dictionary form shows, so that getter defaults appear there:
// give it for every field whose getter has a default, "" for no value included; a text field
// without one is left out of the dictionary form while it has no value.
template <class Model>
class Field {
 public:
  using Value = foundation::Value;
  using TextGetter = std::string (Model::*)() const;
  using NumberGetter = double (Model::*)() const;

  static Field text(std::string key, ReplyText Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    return text(std::move(key), member, nullptr, kept);
  }
  static Field text(std::string key, ReplyText Model::*member, TextGetter getter, Kept kept = Kept::ArchiveAndCopy) {
    Field field = make(std::move(key), member, kept);
    field.read_ = [member](Model& model, const Value& value) { model.*member = readText(value); };
    field.represent_ = [member, getter](const Model& model) {
      if (getter) return Value((model.*getter)());
      return model.*member ? Value(*(model.*member)) : Value();
    };
    field.archive_ = [member](const Model& model) { return model.*member ? Value(*(model.*member)) : Value(); };
    field.unarchive_ = [member](Model& model, const Value& value) {
      model.*member = value.is_string() ? ReplyText(value.get<std::string>()) : std::nullopt;
    };
    return field;
  }
  // A text that the server may send as a number: see readId.
  static Field id(std::string key, ReplyText Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    Field field = text(std::move(key), member, kept);
    field.read_ = [member](Model& model, const Value& value) { model.*member = readId(value); };
    return field;
  }
  static Field number(std::string key, double Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    return number(std::move(key), member, nullptr, kept);
  }
  static Field number(std::string key, double Model::*member, NumberGetter getter, Kept kept = Kept::ArchiveAndCopy) {
    Field field = scalar(std::move(key), member, kept, readNumber);
    if (getter) field.represent_ = [getter](const Model& model) { return Value((model.*getter)()); };
    return field;
  }
  static Field boolean(std::string key, bool Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    return scalar(std::move(key), member, kept, readBoolean);
  }
  static Field integer(std::string key, std::int64_t Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    return scalar(std::move(key), member, kept, readInteger);
  }
  // An ordered list of item models, each a ReplyModel of its own. A reply may give an array
  // (elements that are not dictionaries are skipped) or a single dictionary (one item). Copies
  // share the items.
  template <class Item>
  static Field list(std::string key, std::vector<std::shared_ptr<Item>> Model::*member,
                    Kept kept = Kept::ArchiveAndCopy) {
    Field field = make(std::move(key), member, kept);
    field.read_ = [member](Model& model, const Value& value) {
      auto& items = model.*member;
      items.clear();
      if (value.is_object()) items.push_back(Item::modelObjectWithDictionary(value));
      if (!value.is_array()) return;
      for (const Value& element : value) {
        if (element.is_object()) items.push_back(Item::modelObjectWithDictionary(element));
      }
    };
    field.represent_ = [member](const Model& model) {
      Value array = Value::array();
      for (const auto& item : model.*member) array.push_back(item->dictionaryRepresentation());
      return array;
    };
    field.archive_ = [member](const Model& model) {
      Value array = Value::array();
      for (const auto& item : model.*member) array.push_back(foundation::Coder::archived(*item));
      return array;
    };
    field.unarchive_ = [member](Model& model, const Value& value) {
      auto& items = model.*member;
      items.clear();
      if (!value.is_array()) return;
      for (const Value& element : value) {
        if (auto item = std::dynamic_pointer_cast<Item>(foundation::Coder::unarchived(element))) {
          items.push_back(std::move(item));
        }
      }
    };
    return field;
  }

  // One item model under the key, a ReplyModel of its own; anything but a dictionary is none.
  // Copies share the item.
  template <class Item>
  static Field child(std::string key, std::shared_ptr<Item> Model::*member, Kept kept = Kept::ArchiveAndCopy) {
    Field field = make(std::move(key), member, kept);
    field.read_ = [member](Model& model, const Value& value) {
      model.*member = value.is_object() ? Item::modelObjectWithDictionary(value) : nullptr;
    };
    field.represent_ = [member](const Model& model) {
      return model.*member ? (model.*member)->dictionaryRepresentation() : Value();
    };
    field.archive_ = [member](const Model& model) {
      return model.*member ? foundation::Coder::archived(*(model.*member)) : Value();
    };
    field.unarchive_ = [member](Model& model, const Value& value) {
      model.*member = std::dynamic_pointer_cast<Item>(foundation::Coder::unarchived(value));
    };
    return field;
  }

  const std::string& key() const { return key_; }
  Kept kept() const { return kept_; }

  // To the state of a model made without a reply.
  void reset(Model& model) const { reset_(model); }
  // From the value under the key of a reply dictionary; null when the key is missing.
  void read(Model& model, const Value& value) const { read_(model, value); }
  // The value of the dictionary form; null leaves the key out.
  Value represent(const Model& model) const { return represent_(model); }
  // The value to archive; null stores nothing.
  Value archive(const Model& model) const { return archive_(model); }
  void unarchive(Model& model, const Value& value) const { unarchive_(model, value); }
  void copy(const Model& from, Model& to) const { copy_(from, to); }

 private:
  template <class Member>
  static Field make(std::string key, Member Model::*member, Kept kept) {
    Field field;
    field.key_ = std::move(key);
    field.kept_ = kept;
    field.reset_ = [member](Model& model) { model.*member = Member{}; };
    field.copy_ = [member](const Model& from, Model& to) { to.*member = from.*member; };
    return field;
  }

  // Numbers, booleans and integers are stored, archived and shown as themselves.
  template <class Member>
  static Field scalar(std::string key, Member Model::*member, Kept kept, Member (*reader)(const Value&)) {
    Field field = make(std::move(key), member, kept);
    field.read_ = [member, reader](Model& model, const Value& value) { model.*member = reader(value); };
    field.represent_ = [member](const Model& model) { return Value(model.*member); };
    field.archive_ = field.represent_;
    field.unarchive_ = field.read_;
    return field;
  }

  std::string key_;
  Kept kept_ = Kept::ArchiveAndCopy;
  std::function<void(Model&)> reset_;
  std::function<void(Model&, const Value&)> read_;
  std::function<Value(const Model&)> represent_;
  std::function<Value(const Model&)> archive_;
  std::function<void(Model&, const Value&)> unarchive_;
  std::function<void(const Model&, Model&)> copy_;
};

template <class Model>
using Fields = std::vector<Field<Model>>;

}  // namespace reply
