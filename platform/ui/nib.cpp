#include "platform/ui/nib.h"

#include <map>

#include "platform/base/log.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

std::map<std::string, Nib::Loader, std::less<>>& layouts() {
  static std::map<std::string, Nib::Loader, std::less<>> registered;
  return registered;
}

void awaken(View& view) {
  for (const auto& child : view.subviews()) awaken(*child);
  view.awakeFromNib();
}

}  // namespace

void Nib::registerLayout(std::string name, Loader loader) { layouts()[std::move(name)] = std::move(loader); }

bool Nib::exists(std::string_view name) { return layouts().count(name) > 0; }

std::vector<std::shared_ptr<foundation::Object>> Nib::load(std::string_view name, foundation::Object* owner) {
  auto found = layouts().find(name);
  if (found == layouts().end()) {
    foundation::logf("Could not load the layout \"%.*s\"", static_cast<int>(name.size()), name.data());
    return {};
  }
  NibContents contents = found->second();
  if (contents.connect) contents.connect(owner);
  for (const auto& object : contents.objects) {
    if (auto* view = dynamic_cast<View*>(object.get())) awaken(*view);
  }
  return std::move(contents.objects);
}

}  // namespace ui
