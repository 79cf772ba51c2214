#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/object.h"
#include "platform/foundation/value.h"
#include "platform/ui/image.h"

// One phone contact as the address-book matching sees it: name, picture, numbers by label and
// the index letter it is grouped under. Filled once right after creation, read afterwards; no
// locking.
class AddressBook : public foundation::Object {
  FOUNDATION_CLASS(AddressBook)

 public:
  // Sets the name and its index letter (foundation::pinyin::firstLetter).
  void setName(std::string name);
  const std::string& name() const { return name_; }
  const std::string& firstLetter() const { return firstLetter_; }

  void setHead(std::shared_ptr<ui::Image> head) { head_ = std::move(head); }
  const std::shared_ptr<ui::Image>& head() const { return head_; }

  // Phone numbers by their label.
  std::map<std::string, std::string>& phones() { return phones_; }
  const std::map<std::string, std::string>& phones() const { return phones_; }
  void setPhones(std::map<std::string, std::string> phones) { phones_ = std::move(phones); }

  foundation::Value& others() { return others_; }
  void setOthers(foundation::Value others) { others_ = std::move(others); }

 private:
  std::string name_;
  std::string firstLetter_;
  std::shared_ptr<ui::Image> head_;
  std::map<std::string, std::string> phones_;
  foundation::Value others_ = foundation::Value::object();
};
