#include "app/chat/AddressBookManager.h"

#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"
#include "platform/services/address_book.h"

namespace {

constexpr const char* kContactDefaultHead = "chatui_head_bg";

bool isUsableText(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string contactNameOf(const services::AddressBookPerson& person) {
  if (!isUsableText(person.familyName)) return person.givenName.value_or("");
  if (!isUsableText(person.givenName)) return *person.familyName;
  return *person.familyName + *person.givenName;
}

std::string withoutEvery(std::string text, std::initializer_list<std::string_view> parts) {
  for (const auto part : parts) text = foundation::text::replaceAll(text, part, "");
  return text;
}

}  // namespace

std::shared_ptr<AddressBookManager> AddressBookManager::sharedInstance() {
  return foundation::Shared<AddressBookManager>::instance();
}

void AddressBookManager::purgeSharedInstance() { foundation::Shared<AddressBookManager>::reset(); }

std::string AddressBookManager::normalisedPhone(std::string_view number) {
  std::string text = withoutEvery(std::string(number), {" ", "-", "+86", "+086"});
  text = foundation::text::trim(text);
  text = withoutEvery(std::move(text), {"+", "=", "*", ",", ";", "\u00A0"});
  // ",;[]{}（%-*+=_）\|~(＜＞$%^&*)_+ " and the space.
  return withoutEvery(std::move(text), {" ", "$", "%", "&", "(", ")", "*", "+", ",", "-", ";", "=", "[", "\\", "]",
                                        "^", "_", "{", "|", "}", "~", "\uFF08", "\uFF09", "\uFF1C", "\uFF1E"});
}

std::optional<AddressBookManager::Contacts> AddressBookManager::allContacts() {
  if (allContactArray_) return allContactArray_;
  const auto people = services::AddressBook::shared().copyArrayOfAllPeople();
  if (!people) return std::nullopt;
  Contacts contacts;
  for (const auto& person : *people) {
    auto contact = foundation::make<AddressBook>();
    contact->setName(contactNameOf(person));
    if (!isUsableText(contact->name())) continue;
    contact->setHead(person.imageData.value_or(kContactDefaultHead));
    for (const auto& [value, label] : person.phones) {
      if (!isUsableText(value) || !isUsableText(label)) continue;
      const std::string bare = foundation::text::replaceAll(*value, "-", "");
      if (bare.empty()) continue;
      contact->phones()[*label] = normalisedPhone(bare);
    }
    if (!contact->phones().empty()) contacts.push_back(std::move(contact));
  }
  allContactArray_ = std::move(contacts);
  return allContactArray_;
}

std::shared_ptr<AddressBook> AddressBookManager::checkAddressBook(const std::string& phone) {
  const auto contacts = allContacts();
  if (!contacts) return nullptr;
  for (const auto& contact : *contacts) {
    for (const auto& [label, number] : contact->phones()) {
      if (number == phone) return contact;
    }
  }
  return nullptr;
}

std::map<std::string, AddressBookManager::Contacts> AddressBookManager::groupByFirstLetter(const Contacts& contacts) {
  std::map<std::string, Contacts> byLetter;
  for (const auto& contact : contacts) byLetter[contact->firstLetter().value_or("")].push_back(contact);
  allContactDictionary_ = byLetter;
  return byLetter;
}

std::map<std::string, AddressBookManager::Contacts> AddressBookManager::allContactsBySorted() {
  if (allContactDictionary_) return *allContactDictionary_;
  return groupByFirstLetter(allContacts().value_or(Contacts{}));
}

std::map<std::string, AddressBookManager::Contacts> AddressBookManager::NewallContactsBySorted() {
  return groupByFirstLetter(allContacts().value_or(Contacts{}));
}

void AddressBookManager::clearAllData() {
  allContactArray_.reset();
  allContactDictionary_.reset();
}
