/*
 * Builds the tiles from plain views, with a layout that follows from the frame's width. baseTile
 * makes the part that both kinds share; categoryTile returns it as it is, and shopTile adds the
 * check mark and the price line. The parts come back in a Tile, through which the caller sets the
 * picture or the price.
 */
#include "app/house/HouseTiles.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace house_tiles {

namespace {

const ui::Color kTileGold = ui::Color::hex("fcbb00");

Tile baseTile(ui::Rect frame, int tag, const std::string& name, double labelInset) {
  const double t = frame.width();
  Tile tile;
  tile.view = foundation::make<ui::View>(frame);
  tile.view->setTag(tag);
  tile.view->setBackgroundColor(ui::Color::clear());

  tile.picture = foundation::make<ui::Button>(ui::Rect{0, 0, t, t});
  tile.picture->setUserInteractionEnabled(true);
  tile.picture->setBackgroundImage(ui::Image::named("lovestar"));
  tile.picture->setBackgroundColor(kTileGold);
  // The picture repeats the tile's tag, so a handler that receives only the button can tell which
  // tile it belongs to.
  tile.picture->setTag(tag);
  tile.picture->layer().setBorderColor(ui::Color::white());
  tile.picture->layer().setBorderWidth(2.2);
  tile.picture->layer().setCornerRadius(8.8);
  tile.view->addSubview(tile.picture);

  // For a width of 100 and an inset of 8 the label is 84 wide and runs from y 90 to 110, half over
  // the picture and half below it. The frame therefore needs a height of its width plus 10 to
  // contain it.
  tile.name = foundation::make<ui::Label>(ui::Rect{labelInset, t - 10, t - 2 * labelInset, 20});
  tile.name->setFont(ui::Font::system(13));
  tile.name->setTextAlignment(ui::TextAlignment::Center);
  tile.name->setText(name);
  tile.name->setTag(kNameTag);
  tile.name->setTextColor(kTileGold);
  tile.name->setBackgroundColor(ui::Color::white());
  tile.name->layer().setBorderColor(kTileGold);
  tile.name->layer().setBorderWidth(1.2);
  tile.name->layer().setCornerRadius(10);
  tile.name->setClipsToBounds(true);
  tile.view->addSubview(tile.name);
  return tile;
}

}  // namespace

Tile categoryTile(ui::Rect frame, int tag, const std::string& name) { return baseTile(frame, tag, name, 8); }

Tile shopTile(ui::Rect frame, int tag, const std::string& name) {
  Tile tile = baseTile(frame, tag, name, 6);
  const double t = frame.width();
  tile.check = foundation::make<ui::Button>(ui::Rect{t - 32, 2, 30, 30});
  tile.check->setImage(ui::Image::named("choice_no"));
  tile.check->setImage(ui::Image::named("choice_yes"), ui::ControlState::Selected);
  // The mark is only a display: with interaction off, a tap on it goes to the picture button it
  // lies on.
  tile.check->setUserInteractionEnabled(false);
  tile.check->setTag(kCheckTag);
  tile.picture->addSubview(tile.check);

  // For a width of 100 the label ends at 110, so the price runs from 115 to 135, and a shop tile
  // needs its width plus 35 in height.
  tile.price = foundation::make<ui::Button>(ui::Rect{0, tile.name->frame().maxY() + 5, t, 20});
  tile.price->setUserInteractionEnabled(false);
  tile.price->titleLabel().setFont(ui::Font::system(14));
  tile.price->setTitleColor(ui::Color::hex("fe4a7a"));
  tile.price->setTitleEdgeInsets({0, 5, 0, 0});
  tile.view->addSubview(tile.price);
  return tile;
}

}  // namespace house_tiles
