#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/color.h"
#include "platform/ui/image.h"

// Small class-level checks and conversions shared by the screens: character classes, phone
// numbers and e-mail addresses, the emoji of the chat emoji panel, image types, image drawing
// and writing, duration texts, Base64. Texts are UTF-8. Stateless except for the emoji
// converter; any thread, except the image operations, which draw and encode on the main
// thread.
class CommonTools {
 public:
  // Image kinds told by their first bytes.
  enum ImageType { JPEG = 0, GIF = 1, BMP = 2, PNG = 3, Unknown = 4 };

  // The converter from the old private-use emoji codes to standard Unicode emoji, which the
  // chat subsystem owns and installs when it starts (EmojiConvertor's
  // convertEmojiSoftbankToUnicode). The shell cannot see chat, so it only holds the hook.
  using EmojiConverter = std::function<std::string(std::string_view)>;
  static void setEmojiConverter(EmojiConverter converter);

  // The private-use emoji character of a panel id (0 to 170); U+E056 for every other id.
  static std::string getExpressionById(int id);
  // The same emoji as standard Unicode, through the installed converter; unconverted while
  // none is installed.
  static std::string getExpressionStrById(int id);

  // Each of these is yes for the empty text: no character falls outside the set.
  static bool isNumberCharaterString(std::string_view text);  // ASCII letters and digits
  static bool isCharaterString(std::string_view text);        // ASCII letters
  static bool isNumberString(std::string_view text);          // ASCII digits
  static bool isValidSmsString(std::string_view text);        // ASCII digits and "+"
  // Yes when the text is not empty and every character (not merely one) is punctuation of the
  // app's illegal set, half- or full-width.
  static bool hasillegalString(std::string_view text);

  // "name@host.domain", letters of either case.
  static bool verifyEmail(std::string_view text);
  // Three digits in a row anywhere in the text.
  static bool verifyPhone(std::string_view text);
  // "1" and ten digits, the whole text.
  static bool verifyMobilePhone(std::string_view text);
  // Without a leading "+86" or "0086".
  static std::string cleanPhone(std::string_view phone);

  // "%02d小时%02d分%02d秒" from an hour on, else "%02d分%02d秒" from a minute on, else "%02d秒".
  static std::string getTimeString(std::int64_t seconds);
  static ImageType getImageTypeByData(std::string_view bytes);

  // A 1 x 1 image (scale 1) of the colour.
  static std::shared_ptr<ui::Image> createImageWithColor(ui::Color color);
  // The image drawn to fill width x height at scale 1, centred, the overflow cut off; null
  // for no image.
  static std::shared_ptr<ui::Image> compressImage(const std::shared_ptr<ui::Image>& image, double width,
                                                  double height);
  // Writes the image's PNG (a path ending in ".png") or JPEG (quality 0.7) encoding to the
  // path, atomically; false for no image, no path, or a failure.
  static bool writeImage(const std::shared_ptr<ui::Image>& image, std::string_view path);
  static std::string base64forData(std::string_view bytes);
};
