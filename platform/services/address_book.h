#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

// One person of the phone's address book as the platform lists it.
struct AddressBookPerson {
  std::optional<std::string> familyName;
  std::optional<std::string> givenName;
  std::optional<std::string> imageData;  // none when the person has no picture
  // Each number with the localized text of its label, in the book's order; a missing value or
  // label is none.
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> phones;
};

// The phone's address book. The first read asks the user for access and waits for the answer.
// The stand-in asks nobody: it lists what the test side set. Main thread.
class AddressBook {
 public:
  static AddressBook& shared();

  // Every person in the book's order; none when the platform gives no list.
  std::optional<std::vector<AddressBookPerson>> copyArrayOfAllPeople();

  // Test side.
  void setPeopleForTest(std::optional<std::vector<AddressBookPerson>> people) { people_ = std::move(people); }
  int readsForTest() const { return reads_; }

 private:
  std::optional<std::vector<AddressBookPerson>> people_;
  int reads_ = 0;
};

}  // namespace services
