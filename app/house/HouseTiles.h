#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The picture tiles of the house screens and popups: a gold picture button framed in white
// with a white, gold-framed name label across its lower edge. Category tiles (house detail,
// my furniture, the category panel) have nothing more; shop tiles (furniture shop, style
// chooser) add a check mark in the picture and a price line under the name. Main thread only.
namespace house_tiles {

inline constexpr int kCheckTag = 20;
inline constexpr int kNameTag = 10;

struct Tile {
  std::shared_ptr<ui::View> view;
  std::shared_ptr<ui::Button> picture;
  std::shared_ptr<ui::Label> name;
  // Shop tiles only.
  std::shared_ptr<ui::Button> check;
  std::shared_ptr<ui::Button> price;
};

// A tile of `frame`, a picture button as wide as the tile at its top left and the name label
// 8 points in from either side; `tag` on the tile and on the picture button.
Tile categoryTile(ui::Rect frame, int tag, const std::string& name);
// The same with the label 6 points in, the check mark ("choice_no", "choice_yes" selected,
// tag kCheckTag) in the picture's top-right corner and an empty price line 5 points under the
// label, in pink 14-point text inset 5 points.
Tile shopTile(ui::Rect frame, int tag, const std::string& name);

}  // namespace house_tiles
