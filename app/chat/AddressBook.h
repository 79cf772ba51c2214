#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/object.h"

// One contact of the phone's address book as the chat knows it: its name, picture and numbers.
class AddressBook : public foundation::Object {
  FOUNDATION_CLASS(AddressBook)

 public:
  const std::optional<std::string>& name() const { return name_; }
  // Also sets firstLetter (foundation::pinyin::firstLetter: the pinyin initial of a first
  // ideograph, a first Latin letter in upper case, else "#"; none for a missing or empty name).
  void setName(std::optional<std::string> name);
  const std::optional<std::string>& firstLetter() const { return firstLetter_; }
  // Picture bytes, or the name of the app's default head image.
  const std::string& head() const { return head_; }
  void setHead(std::string head) { head_ = std::move(head); }
  // Localized label -> normalised number.
  std::map<std::string, std::string>& phones() { return phones_; }
  const std::map<std::string, std::string>& phones() const { return phones_; }
  std::map<std::string, std::string>& others() { return others_; }

 private:
  std::optional<std::string> name_;
  std::optional<std::string> firstLetter_;
  std::string head_;
  std::map<std::string, std::string> phones_;
  std::map<std::string, std::string> others_;
};
