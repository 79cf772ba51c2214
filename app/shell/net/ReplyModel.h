#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/shell/net/ReplyField.h"
#include "platform/base/object.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/format.h"
#include "platform/foundation/value.h"

// The form of every model built from an application-server reply: one member per reply key,
// built from the reply dictionary, shown as a dictionary under the same keys, archived under
// them and copied. A model class derives from ReplyModel<itself>, keeps its getters (with
// their defaults) and setters, and declares its fields once, in a table:
//
//   class GiftItem : public ReplyModel<GiftItem> {
//     FOUNDATION_CLASS(GiftItem)
//    public:
//     std::string giftName() const { return giftName_.value_or(""); }
//     void setGiftName(std::string name) { giftName_ = std::move(name); }
//     double price() const { return price_; }
//     void setPrice(double price) { price_ = price; }
//
//    private:
//     friend ReplyModel<GiftItem>;
//     static const reply::Fields<GiftItem>& replyFields();
//
//     ReplyText giftName_;
//     double price_ = 0;
//   };
//
//   const reply::Fields<GiftItem>& GiftItem::replyFields() {
//     using F = reply::Field<GiftItem>;
//     static const reply::Fields<GiftItem> fields{
//         F::text("gift_name", &GiftItem::giftName_, &GiftItem::giftName),
//         F::number("price", &GiftItem::price_),
//     };
//     return fields;
//   }
//
// Models of whole replies also carry "result" (number) and "msg" (text). Classes that are
// archived must be registered (shell::registerClasses). A model belongs to one thread.
//
// The platform's archiving names the coder methods: initWithCoder: is decode(), and
// encodeWithCoder: is encode().
template <class Model>
class ReplyModel : public foundation::Object, public foundation::Coding {
 public:
  // A new model built by initWithDictionary.
  static std::shared_ptr<Model> modelObjectWithDictionary(const foundation::Value& dictionary) {
    auto model = foundation::make<Model>();
    model->initWithDictionary(dictionary);
    return model;
  }

  // Every field from the reply dictionary; anything that is not a dictionary leaves the model
  // without values (texts none, numbers 0, booleans false, lists empty).
  void initWithDictionary(const foundation::Value& dictionary) {
    for (const auto& field : Model::replyFields()) {
      if (dictionary.is_object()) {
        field.read(model(), objectOrNilForKey(field.key(), dictionary));
      } else {
        field.reset(model());
      }
    }
  }

  // A new dictionary under the reply keys: texts through their getters, a text without value
  // left out, numbers as doubles or whole numbers, lists as arrays of their items' forms.
  foundation::Value dictionaryRepresentation() const {
    foundation::Value dictionary = foundation::Value::object();
    for (const auto& field : Model::replyFields()) {
      foundation::Value value = field.represent(model());
      if (!value.is_null()) dictionary[field.key()] = std::move(value);
    }
    return dictionary;
  }

  std::string description() const override { return foundation::format("%@", dictionaryRepresentation()); }

  // The value under key; null when the key is missing or its value is JSON null.
  static const foundation::Value& objectOrNilForKey(std::string_view key, const foundation::Value& dictionary) {
    return foundation::get(dictionary, key);
  }

  void encode(foundation::Coder& coder) const override {
    for (const auto& field : Model::replyFields()) {
      if (field.kept() == reply::Kept::ArchiveAndCopy) coder.encode(field.key(), field.archive(model()));
    }
  }

  void decode(const foundation::Coder& coder) override {
    for (const auto& field : Model::replyFields()) {
      if (field.kept() == reply::Kept::ArchiveAndCopy) field.unarchive(model(), coder.decode(field.key()));
    }
  }

  // A new model with the fields that copies carry; the others have no value.
  std::shared_ptr<Model> copyWithZone() const {
    auto copy = foundation::make<Model>();
    for (const auto& field : Model::replyFields()) {
      if (field.kept() != reply::Kept::Neither) field.copy(model(), *copy);
    }
    return copy;
  }

 private:
  Model& model() { return static_cast<Model&>(*this); }
  const Model& model() const { return static_cast<const Model&>(*this); }
};
