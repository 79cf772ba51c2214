#pragma once

#include <string>
#include <string_view>

// The pinyin converter of contact and friend indexes. Any thread.
namespace foundation::pinyin {

// The index letter of a name, one upper-case character: the initial of the pinyin of the first
// character when that is a CJK ideograph (U+4E00 to U+9FA6), the letter itself when it is a
// Latin letter "A"-"Z" or "a"-"z", and "#" for anything else. "" for an empty name.
std::string firstLetter(std::string_view name);

}  // namespace foundation::pinyin
