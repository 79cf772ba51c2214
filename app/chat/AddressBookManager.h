#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/AddressBook.h"
#include "platform/base/object.h"

// The phone's address book, read once per process into a list of contacts, and the look-up of
// the contact that owns a number (the peers' shown names and pictures). Main thread.
class AddressBookManager : public foundation::Object {
  FOUNDATION_CLASS(AddressBookManager)

 public:
  using Contacts = std::vector<std::shared_ptr<AddressBook>>;

  static std::shared_ptr<AddressBookManager> sharedInstance();
  static void purgeSharedInstance();

  // The cached list, else a fresh read that fills it; none when the platform gives no list.
  std::optional<Contacts> allContacts();
  // The first contact with a number equal to the text (not normalised); null when none.
  std::shared_ptr<AddressBook> checkAddressBook(const std::string& phone);
  std::map<std::string, Contacts> allContactsBySorted();
  std::map<std::string, Contacts> NewallContactsBySorted();
  void clearAllData();

  // A number without spaces, dashes, the +86 / +086 prefix and the other punctuation of the
  // book's entries.
  static std::string normalisedPhone(std::string_view number);

  const std::optional<Contacts>& allContactArray() const { return allContactArray_; }
  void setAllContactArray(std::optional<Contacts> contacts) { allContactArray_ = std::move(contacts); }
  const std::optional<std::map<std::string, Contacts>>& allContactDictionary() const { return allContactDictionary_; }
  void setAllContactDictionary(std::optional<std::map<std::string, Contacts>> d) { allContactDictionary_ = std::move(d); }

 private:
  std::map<std::string, Contacts> groupByFirstLetter(const Contacts& contacts);

  std::optional<Contacts> allContactArray_;
  std::optional<std::map<std::string, Contacts>> allContactDictionary_;
};
