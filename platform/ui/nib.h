#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"

namespace ui {

// What a layout builds: its top-level objects in order, and how they plug into their owner.
struct NibContents {
  std::vector<std::shared_ptr<foundation::Object>> objects;
  // Sets the owner's outlets (and its view, for a screen's layout); the owner may be null.
  std::function<void(foundation::Object* owner)> connect;
};

// Interface layouts by name. Each is C++ in the module that owns it, registered by that
// module's registerClasses(). Loading builds the objects, connects the owner's outlets, then
// calls awakeFromNib() on every view the layout made. Main thread only.
class Nib {
 public:
  using Loader = std::function<NibContents()>;

  static void registerLayout(std::string name, Loader loader);
  static bool exists(std::string_view name);
  // The top-level objects; empty for an unknown name.
  static std::vector<std::shared_ptr<foundation::Object>> load(std::string_view name,
                                                               foundation::Object* owner = nullptr);
};

}  // namespace ui
