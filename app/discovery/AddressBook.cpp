/*
 * Derives the index letter before moving the name, keeping both in step.
 */
#include "app/discovery/AddressBook.h"

#include "platform/foundation/pinyin.h"

void AddressBook::setName(std::string name) {
  firstLetter_ = foundation::pinyin::firstLetter(name);
  name_ = std::move(name);
}
