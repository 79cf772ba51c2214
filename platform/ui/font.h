#pragma once

#include <string>

namespace ui {

// A font: a name and a point size. Every font shares one metric model that depends only on
// the size, so layouts are the same on every machine (no font files are read).
struct Font {
  std::string name = kSystemName;
  double size = 17;
  bool bold = false;

  static constexpr const char* kSystemName = ".SystemFont";
  static constexpr const char* kBoldSystemName = ".BoldSystemFont";

  static Font system(double size) { return {kSystemName, size, false}; }
  static Font boldSystem(double size) { return {kBoldSystemName, size, true}; }
  static Font named(std::string name, double size) { return {std::move(name), size, false}; }

  // ceil(6N/5), computed so that whole results stay exact (15 -> 18, not 18.000000000000004 -> 19).
  double lineHeight() const;
  // ceil(N/5).
  double descent() const;
  double ascent() const { return lineHeight() - descent(); }

  bool operator==(const Font&) const = default;
};

}  // namespace ui
