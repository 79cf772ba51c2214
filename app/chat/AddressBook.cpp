#include "app/chat/AddressBook.h"

#include <cctype>
#include <vector>

#include "platform/foundation/text.h"

void AddressBook::setName(std::optional<std::string> name) {
  name_ = std::move(name);
  firstLetter_.reset();
  if (!name_ || name_->empty()) return;
  const std::vector<std::string> characters = foundation::text::composedCharacters(*name_);
  if (characters.empty()) return;
  const std::string latin =
      foundation::text::transliterate(characters.front(), "Han-Latin; Latin-ASCII").value_or(characters.front());
  if (latin.empty()) return;
  std::string letter(1, latin.front());
  if (static_cast<unsigned char>(letter[0]) < 0x80) {
    letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  } else {
    letter = characters.front();
  }
  firstLetter_ = letter;
}
