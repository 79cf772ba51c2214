#include "app/chat/AddressBook.h"

#include "platform/foundation/pinyin.h"

void AddressBook::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  firstLetter_.reset();
  if (!name_ || name_->empty()) return;
  firstLetter_ = foundation::pinyin::firstLetter(*name_);
}
