#include "platform/services/address_book.h"

#include "platform/foundation/shared.h"

namespace services {

AddressBook& AddressBook::shared() { return *foundation::Shared<AddressBook>::instance(); }

std::optional<std::vector<AddressBookPerson>> AddressBook::copyArrayOfAllPeople() {
  ++reads_;
  return people_;
}

}  // namespace services
