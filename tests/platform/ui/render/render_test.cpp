/*
 * Draws small view trees into bitmaps and checks their pixels, from plain colours, blending and
 * clipping to images, text and whole windows. Most tests build a root view and pass it to the
 * fixture's picture(), which puts it in the key window, lets the harness go idle and draws that
 * view; count() then tells how many pixels of a region pass a colour test. What belongs to the
 * window, such as the keyboard, status bar and alerts, is checked through renderWindow or
 * renderPng. Regions are in pixels, so points are multiplied by the scale first. One harness
 * serves a whole test, which is why many loops take their root out of the window before the next
 * case.
 */
#include "platform/ui/render/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/object.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/render/render_fixture.h"

namespace {

using namespace render_test;
using foundation::make;
using ui::Bitmap;
using ui::Color;
using ui::Rect;
using ui::View;

TEST_F(Render, ColoursExactlyTheViewsPixelsAtEachScale) {
  for (const double scale : {1.0, 2.0}) {
    auto root = make<View>(Rect{0, 0, 20, 20});
    root->addSubview(coloured({5, 5, 10, 10}, Color::red()));
    const Bitmap bitmap = picture(root, scale);
    // Stops here on a wrong size, because count() silently skips pixels outside the bitmap and the
    // later counts would mislead.
    ASSERT_EQ(bitmap.width, 20 * scale);
    const Rect red{5 * scale, 5 * scale, 10 * scale, 10 * scale};
    EXPECT_EQ(count(bitmap, red, [](Color c) { return near(c, Color::red()); }), red.width() * red.height()) << scale;
    // The same number again over the whole bitmap: at scale 2 the square has 20 by 20 = 400
    // pixels, and 400 in all may be other than clear. A blurred edge would fail one of the two
    // counts. Root has no background, so it adds nothing.
    EXPECT_EQ(count(bitmap, {0, 0, 20 * scale, 20 * scale}, [](Color c) { return !clear(c); }),
              red.width() * red.height())
        << "nothing outside, at scale " << scale;
    root->removeFromSuperview();
  }
}

TEST_F(Render, HiddenAndTransparentViewsDrawNothing) {
  // Each hide function is given the red child; the last one reaches its parent through
  // superview().
  const struct {
    const char* name;
    std::function<void(View&)> hide;
  } cases[] = {
      {"hidden", [](View& v) { v.setHidden(true); }},
      {"alpha 0", [](View& v) { v.setAlpha(0); }},
      {"hidden parent", [](View& v) { v.superview()->setHidden(true); }},
  };
  for (const auto& c : cases) {
    auto root = make<View>(Rect{0, 0, 20, 20});
    auto parent = make<View>(Rect{0, 0, 20, 20});
    auto child = coloured({5, 5, 10, 10}, Color::red());
    parent->addSubview(child);
    root->addSubview(parent);
    // Has to follow addSubview, since the hidden parent case goes through the child's superview.
    c.hide(*child);
    const Bitmap bitmap = picture(root);
    EXPECT_EQ(count(bitmap, {0, 0, 20, 20}, [](Color p) { return !clear(p); }), 0) << c.name;
    root->removeFromSuperview();
  }
}

TEST_F(Render, AlphaBlendsWithWhatLiesBelow) {
  auto root = coloured({0, 0, 10, 10}, Color::white());
  auto half = coloured({0, 0, 10, 10}, Color::red());
  half->setAlpha(0.5);
  root->addSubview(half);
  const Bitmap bitmap = picture(root);
  // Red at half strength over white: red stays 0.5 + 0.5 = 1, green and blue are 0 + 0.5, and the
  // opaque root keeps alpha at 1.
  EXPECT_TRUE(near(bitmap.pixel(5, 5), {1, 0.5, 0.5, 1})) << ui::describe(Rect{});
}

// Opaque, translucent and clear pixels side by side, in runs that start and end anywhere in
// the blocks the conversion works in (and a last block cut short): each comes out straight.
TEST_F(Render, EveryPixelComesOutStraightWhateverLiesBesideIt) {
  // The stripes must meet without gaps and add up to root's width: 63 + 3 + 64 + 1 + 4 + 62 = 197.
  // Change one and the starts after it move too.
  const struct {
    double x, width;
    Color color;
  } stripes[] = {
      {0, 63, Color::red()}, {63, 3, {0, 0, 1, 0.5}}, {66, 64, {0, 1, 0, 1}}, {130, 1, {1, 1, 0, 0.25}},
      {131, 4, {0, 0, 0, 0}}, {135, 62, {0.2, 0.4, 0.6, 1}},
  };
  auto root = make<View>(Rect{0, 0, 197, 3});
  for (const auto& stripe : stripes) root->addSubview(coloured({stripe.x, 0, stripe.width, 3}, stripe.color));
  const Bitmap bitmap = picture(root);
  for (const auto& stripe : stripes) {
    const Rect area{stripe.x, 0, stripe.width, 3};
    const Color want = stripe.color;
    // Straight means that colour is not multiplied by alpha: half-transparent blue must read as
    // blue 1 with alpha 0.5, not blue 0.5. For the clear stripe only alpha is compared, as its
    // colour has no meaning.
    EXPECT_EQ(count(bitmap, area, [&want](Color c) { return want.a == 0 ? clear(c) : near(c, want); }),
              area.width() * area.height())
        << stripe.x;
  }
}

TEST_F(Render, GroupOpacityHidesOverlapsInsideTheGroup) {
  // A translucent parent is drawn as one picture: its opaque children don't show each other.
  auto root = make<View>(Rect{0, 0, 10, 10});
  auto group = make<View>(Rect{0, 0, 10, 10});
  group->setAlpha(0.5);
  group->addSubview(coloured({0, 0, 10, 10}, Color::red()));
  group->addSubview(coloured({0, 0, 10, 10}, {0, 0, 1, 1}));
  root->addSubview(group);
  const Bitmap bitmap = picture(root);
  // Were each child faded by itself, blue at 0.5 over red at 0.5 would give alpha 0.5 + 0.5 * 0.5
  // = 0.75, with red showing through. One fade of the finished group leaves pure blue at 0.5.
  EXPECT_TRUE(near(bitmap.pixel(5, 5), {0, 0, 1, 0.5}));
}

TEST_F(Render, ClipsSubviewsOnlyWhenAsked) {
  for (const bool clips : {true, false}) {
    auto root = make<View>(Rect{0, 0, 30, 30});
    auto box = make<View>(Rect{0, 0, 10, 10});
    box->setClipsToBounds(clips);
    // The child spans 5 to 25, well past the box's 10: (7, 7) lies in both and is red either way,
    // while (20, 20) lies in the child alone and is red only without clipping.
    box->addSubview(coloured({5, 5, 20, 20}, Color::red()));
    root->addSubview(box);
    const Bitmap bitmap = picture(root);
    EXPECT_TRUE(near(bitmap.pixel(7, 7), Color::red()));
    EXPECT_EQ(near(bitmap.pixel(20, 20), Color::red()), !clips) << clips;
    root->removeFromSuperview();
  }
}

TEST_F(Render, LaterSiblingsLieAbove) {
  auto root = make<View>(Rect{0, 0, 10, 10});
  auto red = coloured({0, 0, 10, 10}, Color::red());
  auto blue = coloured({0, 0, 10, 10}, {0, 0, 1, 1});
  root->addSubview(red);
  root->addSubview(blue);
  // Subviews are drawn in their order, so the last one added covers the first.
  EXPECT_TRUE(near(picture(root).pixel(5, 5), {0, 0, 1, 1}));
  root->bringSubviewToFront(red.get());
  // Nothing but the order has changed; the second picture() of the same root has to show the new
  // one.
  EXPECT_TRUE(near(picture(root).pixel(5, 5), Color::red()));
}

TEST_F(Render, RoundedCornersLeaveTheCornerClearAndBordersFollowThem) {
  auto root = make<View>(Rect{0, 0, 40, 40});
  auto card = coloured({0, 0, 40, 40}, Color::red());
  card->layer().setCornerRadius(10);
  card->layer().setBorderWidth(2);
  card->layer().setBorderColor({0, 0, 1, 1});
  root->addSubview(card);
  const Bitmap bitmap = picture(root);
  // The centre of the corner pixel is about 13.4 from the corner circle's centre at (10, 10),
  // beyond the radius of 10, so not even a soft edge reaches it.
  EXPECT_TRUE(clear(bitmap.pixel(0, 0)));
  EXPECT_TRUE(clear(bitmap.pixel(39, 39)));
  EXPECT_TRUE(near(bitmap.pixel(20, 20), Color::red()));
  EXPECT_TRUE(near(bitmap.pixel(20, 0), {0, 0, 1, 1})) << "border along the edge";
  // The border lies within the bounds: rows 0 and 1 are blue, and row 2 is the first to show the
  // background.
  EXPECT_TRUE(near(bitmap.pixel(20, 2), Color::red())) << "inside the border";
}

TEST_F(Render, TransformsTurnAroundTheCentre) {
  auto root = make<View>(Rect{0, 0, 40, 40});
  auto square = coloured({10, 10, 20, 20}, Color::red());
  square->setTransform(ui::AffineTransform::scale(0.5, 0.5));
  root->addSubview(square);
  const Bitmap bitmap = picture(root);
  EXPECT_TRUE(near(bitmap.pixel(20, 20), Color::red()));
  // The count below can't tell where the square went. Scaled about its top left corner it would
  // span 10 to 20, still 100 pixels, but would cover this point.
  EXPECT_TRUE(clear(bitmap.pixel(12, 12))) << "the scaled square spans 15...25";
  EXPECT_EQ(count(bitmap, {0, 0, 40, 40}, [](Color c) { return !clear(c); }), 100);
}

TEST_F(Render, AnimationsStillOnALayerShowTheirEndState) {
  // redPixels is what remains of a 20 by 20 square, 400 pixels, in the animation's end state.
  const struct {
    const char* name;
    std::function<std::shared_ptr<ui::Animation>()> make;
    int redPixels;
  } cases[] = {
      {"fade out kept", [] {
         auto fade = make<ui::BasicAnimation>("opacity");
         fade->toValue = 0.0;
         return fade;
       }, 0},
      {"shrink by keyframes", [] {
         auto shrink = make<ui::KeyframeAnimation>("transform.scale");
         // Only the last value counts for the end state: 0.5 leaves 10 by 10 = 100 pixels, though
         // the square grows on the way.
         shrink->values = {1.0, 2.0, 0.5};
         return shrink;
       }, 100},
      {"reversing pulse", [] {
         auto pulse = make<ui::BasicAnimation>("transform.scale");
         pulse->toValue = 0.5;
         // Run forwards and back, the pulse ends where it began, so the full 400 pixels are
         // expected and not the 100 of toValue.
         pulse->autoreverses = true;
         return pulse;
       }, 400},
      {"fade inside a group", [] {
         auto group = make<ui::AnimationGroup>();
         auto fade = make<ui::BasicAnimation>("opacity");
         fade->toValue = 0.0;
         // The fade has to be found through the group; the loop below sets the keeping options on
         // the group alone.
         group->animations = {fade};
         return group;
       }, 0},
  };
  for (const auto& c : cases) {
    auto root = make<View>(Rect{0, 0, 40, 40});
    auto square = coloured({10, 10, 20, 20}, Color::red());
    root->addSubview(square);
    auto animation = c.make();
    // Both settings are needed to hold the end state. By default an animation leaves its layer
    // when it is done, and the layer's own values, which the animation doesn't change, would bring
    // all 400 pixels back.
    animation->removedOnCompletion = false;
    animation->fillMode = ui::FillMode::Forwards;
    square->layer().addAnimation(animation, "a");
    EXPECT_EQ(count(picture(root), {0, 0, 40, 40}, [](Color p) { return near(p, Color::red()); }), c.redPixels)
        << c.name;
    // The count before this and the one after expect the same number: the picture doesn't depend
    // on how far the animation has run.
    h_.advance(1);
    EXPECT_EQ(count(picture(root), {0, 0, 40, 40}, [](Color p) { return near(p, Color::red()); }), c.redPixels)
        << c.name << ", kept after the end";
    root->removeFromSuperview();
  }
}

// A picture with a sharp seam in the middle, so that a test can see where each half lands. At 20
// by 10, columns 0 to 9 are red and 10 to 19 blue.
ui::Bitmap redLeftBlueRight(int width, int height) {
  ui::Bitmap bitmap(width, height, Color::red());
  bitmap.fill({width / 2.0, 0, width / 2.0, static_cast<double>(height)}, {0, 0, 1, 1});
  return bitmap;
}

TEST_F(Render, AspectFitPutsTheImagesPixelsWhereThePlacementSays) {
  const auto image = ui::Image::fromData(ui::ImageCodec::encodePng(redLeftBlueRight(20, 10)));
  ASSERT_TRUE(image);
  auto root = make<View>(Rect{0, 0, 40, 40});
  auto imageView = make<ui::ImageView>(Rect{0, 0, 40, 40});
  imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  imageView->setImage(image);
  root->addSubview(imageView);
  const Bitmap bitmap = picture(root);
  const Rect placed = ui::ImageView::placement(ui::ContentMode::ScaleAspectFit, image->size(), imageView->bounds());
  // The 20 by 10 image can grow by 2 in width and 4 in height; the smaller factor wins, giving 40
  // by 20, and the 20 rows left over are split into 10 above and 10 below.
  ASSERT_EQ(placed, (Rect{0, 10, 40, 20}));
  EXPECT_EQ(count(bitmap, {0, 0, 40, 10}, [](Color c) { return !clear(c); }), 0) << "above the image";
  EXPECT_EQ(count(bitmap, {0, 30, 40, 10}, [](Color c) { return !clear(c); }), 0) << "below the image";
  // Each half is 20 by 20 pixels. The areas stay one pixel inside it, because enlarging may blend
  // colours along the seam and the outer edges.
  EXPECT_EQ(count(bitmap, {1, 11, 18, 18}, [](Color c) { return near(c, Color::red()); }), 18 * 18);
  EXPECT_EQ(count(bitmap, {21, 11, 18, 18}, [](Color c) { return near(c, {0, 0, 1, 1}); }), 18 * 18);
}

// A picture of 5 by 5 points: a corner of its own colour in each 2-point square, the middle
// column and row (the line that stretches) green.
ui::Bitmap fourCorners(int scale) {
  // Points become pixels here: at scale 2 the bitmap is 10 by 10 and the green line is 2 pixels
  // thick, from 4 to 6.
  const double s = scale;
  ui::Bitmap bitmap(5 * scale, 5 * scale, {0, 1, 0, 1});
  bitmap.fill({0, 0, 2 * s, 2 * s}, Color::red());
  bitmap.fill({3 * s, 0, 2 * s, 2 * s}, {0, 0, 1, 1});
  bitmap.fill({0, 3 * s, 2 * s, 2 * s}, {1, 1, 0, 1});
  bitmap.fill({3 * s, 3 * s, 2 * s, 2 * s}, Color::black());
  return bitmap;
}

TEST_F(Render, AStretchableImageKeepsItsCornersAndStretchesTheLineBetween) {
  const Color red = Color::red(), blue{0, 0, 1, 1}, yellow{1, 1, 0, 1}, black = Color::black(), green{0, 1, 0, 1};
  for (const int scale : {1, 2}) {
    // With its scale passed along, the image measures 5 by 5 points in both rounds, so the caps
    // and the areas below hold for both.
    const auto image = ui::Image::fromData(ui::ImageCodec::encodePng(fourCorners(scale)), scale);
    ASSERT_TRUE(image);
    auto root = make<View>(Rect{0, 0, 40, 30});
    auto bubble = make<ui::ImageView>(Rect{0, 0, 40, 30});
    // Caps of 2 on the left and top leave one point to stretch and 5 - 2 - 1 = 2 for the right and
    // bottom. In a 40 by 30 view the far corners therefore start at 38 and 28.
    bubble->setImage(image->stretchable(2, 2));
    root->addSubview(bubble);
    const Bitmap bitmap = picture(root, scale);
    // Takes an area in points and tells whether every one of its pixels has the wanted colour.
    const auto all = [&](Rect points, Color want) {
      const Rect pixels{points.x() * scale, points.y() * scale, points.width() * scale, points.height() * scale};
      return count(bitmap, pixels, [&want](Color c) { return near(c, want); }) == pixels.width() * pixels.height();
    };
    EXPECT_TRUE(all({0, 0, 2, 2}, red)) << scale;
    EXPECT_TRUE(all({38, 0, 2, 2}, blue)) << scale;
    EXPECT_TRUE(all({0, 28, 2, 2}, yellow)) << scale;
    EXPECT_TRUE(all({38, 28, 2, 2}, black)) << scale;
    EXPECT_TRUE(all({2, 0, 36, 30}, green) && all({0, 2, 40, 26}, green)) << "the line, at scale " << scale;

    // Smaller than its corners: they shrink alike and meet.
    bubble->setFrame({0, 0, 2, 2});
    h_.runUntilIdle();
    // Root is already in the window and keeps its size, so the bitmap is as large as before and
    // only the bubble in its corner is small.
    const Bitmap small = ui::renderView(*root, scale);
    // Two caps of 2 points have to share a side of 2, so each gets 1 point, which is scale pixels.
    // The second corner thus begins at pixel number scale, in both directions.
    EXPECT_TRUE(near(small.pixel(0, 0), red) && near(small.pixel(scale, 0), blue) && near(small.pixel(0, scale), yellow) &&
                near(small.pixel(scale, scale), black))
        << scale;
    root->removeFromSuperview();
  }
}

TEST_F(Render, AStretchableImageWithoutACapOnOneSideStretchesThatSideWhole) {
  const auto image = ui::Image::fromData(ui::ImageCodec::encodePng(redLeftBlueRight(20, 10)));
  ASSERT_TRUE(image);
  auto root = make<View>(Rect{0, 0, 40, 40});
  auto imageView = make<ui::ImageView>(Rect{0, 0, 40, 40});
  // A cap of 0 means no fixed part in that direction, not a stretched first column. The whole
  // width doubles and the seam moves from 10 to 20. Stretching column 0 alone would make it 21
  // wide and push the seam to 30, which the blue count would catch.
  imageView->setImage(image->stretchable(0, 3));
  root->addSubview(imageView);
  const Bitmap bitmap = picture(root);
  // Columns 19 and 20 are left out, since the seam may be blended there.
  EXPECT_EQ(count(bitmap, {0, 0, 19, 40}, [](Color c) { return near(c, Color::red()); }), 19 * 40);
  EXPECT_EQ(count(bitmap, {21, 0, 19, 40}, [](Color c) { return near(c, {0, 0, 1, 1}); }), 19 * 40);
}

TEST_F(Render, EveryDrawingShowsTheImageItHoldsThen) {
  auto root = make<View>(Rect{0, 0, 10, 10});
  auto imageView = make<ui::ImageView>(Rect{0, 0, 10, 10});
  root->addSubview(imageView);
  // Called only to put root in the window; the loop draws it with renderView from then on.
  picture(root);
  // Each image replaces the one before, whose pixels are then gone (a new image's may even
  // take their place in memory); each is drawn twice.
  for (const Color color : {Color::red(), Color{0, 0, 1, 1}, Color::red(), Color{0, 1, 0, 0.5}}) {
    imageView->setImage(ui::Image::filled(color, {10, 10}, 1));
    h_.runUntilIdle();
    const Bitmap first = ui::renderView(*root, 1);
    const Bitmap again = ui::renderView(*root, 1);
    EXPECT_EQ(count(first, {0, 0, 10, 10}, [color](Color c) { return near(c, color); }), 100);
    // Compared byte by byte: whatever the first drawing keeps for the next must not change the
    // result.
    EXPECT_EQ(first.rgba, again.rgba);
  }
}

TEST_F(Render, AnImageWithoutAFileShowsAsAGreyBox) {
  auto root = make<View>(Rect{0, 0, 20, 20});
  auto imageView = make<ui::ImageView>(Rect{5, 5, 10, 10});
  // Made from a size and a scale alone, so it has a place to fill but no pixels to show.
  imageView->setImage(make<ui::Image>(ui::Size{10, 10}, 1.0));
  root->addSubview(imageView);
  const Bitmap bitmap = picture(root);
  // Any opaque grey will do, neither white nor very dark. The test doesn't fix the shade, so that
  // can change within these bounds.
  const auto grey = [](Color c) { return c.a == 1 && c.r == c.g && c.g == c.b && c.r > 0.4 && c.r < 1; };
  EXPECT_EQ(count(bitmap, {5, 5, 10, 10}, grey), 100);
  EXPECT_EQ(count(bitmap, {0, 0, 20, 20}, [](Color c) { return !clear(c); }), 100);
}

TEST_F(Render, CountsTheGreyBoxesOfAWindow) {
  auto& window = h_.window();
  auto missing = make<ui::ImageView>(Rect{0, 0, 10, 10});
  missing->setImage(make<ui::Image>(ui::Size{10, 10}, 1.0));
  auto drawn = make<ui::ImageView>(Rect{10, 0, 10, 10});
  drawn->setImage(ui::Image::filled(Color::red(), {10, 10}, 1));
  auto hidden = make<ui::ImageView>(Rect{20, 0, 10, 10});
  hidden->setImage(make<ui::Image>(ui::Size{10, 10}, 1.0));
  // Its image has no pixels either, but a hidden view doesn't count; otherwise the first total
  // would be 2.
  hidden->setHidden(true);
  for (const auto& view : {missing, drawn, hidden}) window.addSubview(view);
  h_.runUntilIdle();
  EXPECT_EQ(ui::countStandInImages(window), 1u);
  // A view without an image is not a grey box: only an image that can't be shown counts.
  missing->setImage(nullptr);
  h_.runUntilIdle();
  EXPECT_EQ(ui::countStandInImages(window), 0u);
}

// A white card with one label, its picture at the screen's scale.
class RenderText : public Render {
 protected:
  // Each call makes a new label on a new card and leaves the earlier cards in the window; the
  // picture is of the new card. It is 400 by 120 pixels.
  Bitmap labelPicture(const std::string& text, Rect frame, double size) {
    label_ = make<ui::Label>(frame);
    label_->setFont(ui::Font::system(size));
    label_->setText(text);
    auto root = coloured({0, 0, 200, 60}, Color::white());
    root->addSubview(label_);
    return picture(root, kScale);
  }
  // Turns a frame in points into the matching area of the picture: {10, 10, 120, 30} becomes {20,
  // 20, 240, 60}.
  static Rect inPixels(Rect r) { return {r.x() * kScale, r.y() * kScale, r.width() * kScale, r.height() * kScale}; }

  // Shared by the picture and by inPixels(), which have to agree; tests that write their areas in
  // pixels rely on its being 2 as well.
  static constexpr double kScale = 2;
  std::shared_ptr<ui::Label> label_;
};

TEST_F(RenderText, PutsInkOnlyInsideTheLabelsFrame) {
  const struct {
    const char* text;
    Rect frame;
  } cases[] = {
      {"Hello, world", {10, 10, 120, 30}},
      {"未设置的昵称", {20, 5, 60, 20}},  // narrower than the text: scaled to fit
      {"Wide WWWWWWWWWWWWWWWW", {0, 20, 100, 20}},
  };
  for (const auto& c : cases) {
    const Bitmap bitmap = labelPicture(c.text, c.frame, 15);
    const Rect frame = inPixels(c.frame);
    const int inside = count(bitmap, frame, dark);
    const int all = count(bitmap, {0, 0, 400, 120}, dark);
    EXPECT_GT(inside, 50) << c.text;
    // The second count includes the first, so a single dark pixel beyond the frame makes them
    // differ.
    EXPECT_EQ(all, inside) << c.text << ": ink outside the frame";
  }
}

TEST_F(RenderText, ChineseIsDrawnAsGlyphsNotBoxes) {
  // "一" is one horizontal stroke: its ink is a thin band. A missing-glyph box would fill the
  // line's height like any other character's box; "国" does fill it.
  const auto inkRows = [this](const char* text) {
    const Bitmap bitmap = labelPicture(text, {10, 5, 50, 50}, 40);
    int rows = 0;
    // Adds one for each row with any dark pixel, however many there are, and so measures the
    // height of the ink.
    for (int y = 0; y < bitmap.height; ++y) rows += count(bitmap, {0, static_cast<double>(y), 400, 1}, dark) > 0;
    return rows;
  };
  const int one = inkRows("一");
  const int country = inkRows("国");
  EXPECT_GT(one, 0);
  // At 40 points and scale 2 a character is about 80 pixels high, so a bound of 20 leaves room for
  // a stroke but not for a box.
  EXPECT_LT(one, 20) << "a stroke, not a box";
  EXPECT_GT(country, 50);
}

TEST_F(RenderText, TextFieldsShowTheirTextOrPlaceholder) {
  for (const bool typed : {false, true}) {
    auto root = coloured({0, 0, 200, 40}, Color::white());
    auto field = make<ui::TextField>(Rect{10, 5, 150, 30});
    field->setFont(ui::Font::system(15));
    field->setPlaceholder("请输入手机号");
    if (typed) field->setText("13800138000");
    root->addSubview(field);
    const Bitmap bitmap = picture(root, 2);
    const auto ink = [](Color c) { return c.a > 0 && c.r + c.g + c.b < 2.7; };
    // The field's frame in pixels. The next check counts the whole picture and must find no more
    // ink than this.
    EXPECT_GT(count(bitmap, {20, 10, 300, 60}, ink), 50) << typed;
    EXPECT_EQ(count(bitmap, {0, 0, 400, 80}, ink), count(bitmap, {20, 10, 300, 60}, ink)) << typed;
    root->removeFromSuperview();
  }
}

TEST_F(RenderText, APlaceholderShowsInItsOwnColour) {
  auto root = coloured({0, 0, 200, 40}, Color::white());
  auto field = make<ui::TextField>(Rect{10, 5, 150, 30});
  field->setFont(ui::Font::system(15));
  field->setPlaceholder("请输入手机号码");
  // As fractions this is about 0.996, 0.29 and 0.48, which rose below accepts with some room.
  field->setPlaceholderColor(ui::Color::hex("fe4a7a"));
  root->addSubview(field);
  const Bitmap bitmap = picture(root, 2);
  const auto rose = [](Color c) { return c.a == 1 && c.r > 0.95 && c.g < 0.5 && c.b < 0.6; };
  // Soft glyph edges mix the rose with white, which leaves red near 1, so they never pass the 0.9
  // bound. Only a placeholder in a neutral grey would be counted.
  const auto grey = [](Color c) { return c.a == 1 && c.r < 0.9 && std::abs(c.r - c.g) < 0.05; };
  EXPECT_GT(count(bitmap, {0, 0, 400, 80}, rose), 50);
  EXPECT_EQ(count(bitmap, {0, 0, 400, 80}, grey), 0);
}

// While a field or a text view edits, the keyboard lies over the bottom of the screen, its
// letters or its number pad, as the field asks.
TEST_F(Render, TheKeyboardCoversTheBottomOfTheScreenWhileAFieldOrTextViewEdits) {
  const double keyboardTop = 568 - ui::Screen::kKeyboardHeight;
  const struct {
    const char* name;
    std::function<std::shared_ptr<View>()> make;
  } cases[] = {
      {"letters", [] { return make<ui::TextField>(Rect{10, 30, 200, 30}); }},
      {"number pad",
       [] {
         auto field = make<ui::TextField>(Rect{10, 30, 200, 30});
         field->setKeyboardType(ui::KeyboardType::NumberPad);
         return std::shared_ptr<View>(field);
       }},
      {"text view", [] { return make<ui::TextView>(Rect{10, 30, 200, 60}); }},
  };
  h_.window().setBackgroundColor(Color::white());
  // With a white ground and no status bar, a pixel other than white in the areas checked has to
  // come from the keyboard.
  ui::Application::shared().setStatusBarHidden(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = c.make();
    h_.window().addSubview(input);
    h_.runUntilIdle();
    const auto notWhite = [](Color p) { return !near(p, Color::white()); };
    const Rect keyboard{0, keyboardTop, 320, ui::Screen::kKeyboardHeight};
    // Starts at 100 because the tallest input, the text view, ends at 30 + 60 = 90; its own
    // drawing and caret stay out of the count.
    const Rect above{0, 100, 320, keyboardTop - 100};
    EXPECT_EQ(count(ui::renderWindow(h_.window(), 1), keyboard, notWhite), 0) << "no keyboard before the focus";
    // The input is in the window by now, which it has to be before it can take the focus. Without
    // the focus the checks below would say nothing, so the test stops.
    ASSERT_TRUE(input->becomeFirstResponder());
    const Bitmap editing = ui::renderWindow(h_.window(), 1);
    // One row over the full width: all 320 pixels must differ from white, which fixes both where
    // the board begins and that it reaches both sides.
    EXPECT_EQ(count(editing, {0, keyboardTop, 320, 1}, notWhite), 320) << "the board's top edge";
    EXPECT_GT(count(editing, keyboard, dark), 50) << "the keys' labels";
    EXPECT_EQ(count(editing, above, notWhite), 0) << "nothing above it";
    // Gives up the focus before the view is removed, so the next case starts with no keyboard on
    // the screen.
    input->resignFirstResponder();
    EXPECT_EQ(count(ui::renderWindow(h_.window(), 1), keyboard, notWhite), 0) << "gone with the focus";
    input->removeFromSuperview();
  }
}

TEST_F(Render, WindowPictureIsAPngAtTheScreensScale) {
  h_.window().setBackgroundColor(Color::white());
  h_.window().addSubview(coloured({0, 0, 320, 20}, Color::red()));
  h_.runUntilIdle();
  const std::string path = h_.sandboxRoot() + "/screen.png";
  ASSERT_TRUE(ui::renderPng(h_.window(), path));
  const auto decoded = ui::ImageCodec::decode(foundation::files::read(path).value_or(""));
  ASSERT_TRUE(decoded);
  // No scale is passed to renderPng; it uses the screen's, 2, which turns 320 by 568 points into
  // 640 by 1136 pixels.
  EXPECT_EQ(decoded->width, 640);
  EXPECT_EQ(decoded->height, 1136);
  // In points this is (5, 5), inside the red strip of 20; the next one is (5, 50), below it.
  EXPECT_TRUE(near(decoded->pixel(10, 10), Color::red()));
  EXPECT_TRUE(near(decoded->pixel(10, 100), Color::white()));
  // A folder that doesn't exist is reported as a failure by the return value.
  EXPECT_FALSE(ui::renderPng(h_.window(), h_.sandboxRoot() + "/no/such/folder/screen.png"));
}

TEST_F(Render, TheKeyWindowShowsTheStatusBarUnlessItIsHidden) {
  h_.window().setBackgroundColor(Color::white());
  h_.runUntilIdle();
  // Draws the window anew on each call and returns the dark pixels in the top 20 points, 40 rows
  // at scale 2, and in the 1096 rows below them.
  const auto statusInk = [this] {
    const Bitmap bitmap = ui::renderWindow(h_.window(), 2);
    return std::pair{count(bitmap, {0, 0, 640, 40}, dark), count(bitmap, {0, 40, 640, 1096}, dark)};
  };
  const auto [shown, below] = statusInk();
  EXPECT_GT(shown, 20) << "the time";
  EXPECT_EQ(below, 0);
  ui::Application::shared().setStatusBarHidden(true);
  EXPECT_EQ(statusInk().first, 0);
}

TEST_F(Render, TheAlertOnTopDimsTheKeyWindowAndShowsItsTexts) {
  h_.window().setBackgroundColor(Color::white());
  ui::Application::shared().setStatusBarHidden(true);
  h_.runUntilIdle();
  auto alert = make<ui::AlertView>("提示", "确定要退出吗？", std::weak_ptr<ui::AlertViewDelegate>{}, "取消",
                                   std::vector<std::string>{"确定"});
  alert->show();
  const Bitmap shown = ui::renderWindow(h_.window(), 1);
  EXPECT_TRUE(near(shown.pixel(5, 5), {0.6, 0.6, 0.6, 1})) << "dimmed";
  // Centred on the 320 by 568 window: 25 + 135 = 160 and 200 + 84 = 284.
  const Rect card{25, 200, 270, 168};
  EXPECT_GT(count(shown, card, dark), 100) << "title, message and buttons";
  // The picture taken next must be white again at a point that was dimmed, so the veil has to go
  // together with the card.
  alert->dismiss(0, false);
  EXPECT_TRUE(near(ui::renderWindow(h_.window(), 1).pixel(5, 5), Color::white()));
}

TEST_F(Render, BarsWithoutImagesShowTheirChromeUnderTheStatusBar) {
  auto root = coloured({0, 0, 320, 100}, Color::white());
  auto bar = make<ui::NavigationBar>(Rect{0, 20, 320, 44});
  bar->setBarTintColor(Color::red());
  // With translucency off, the tint is expected exactly as set, without any of the white root
  // mixed in.
  bar->setTranslucent(false);
  root->addSubview(bar);
  const Bitmap bitmap = picture(root);
  // The bar's frame starts at y = 20, yet its colour has to reach up to 0. It ends at 20 + 44 =
  // 64, so 60 is still red and 70 is root's white.
  EXPECT_TRUE(near(bitmap.pixel(2, 2), Color::red())) << "under the status bar";
  EXPECT_TRUE(near(bitmap.pixel(2, 60), Color::red()));
  EXPECT_TRUE(near(bitmap.pixel(2, 70), Color::white()));
}

TEST_F(Render, HarnessSavesTheKeyWindowUnderTheWorkingFolder) {
  h_.window().addSubview(coloured({0, 0, 320, 20}, Color::red()));
  const std::string path = h_.saveScreenshot();
  ASSERT_FALSE(path.empty());
  // The file is named after the running test, suite and name, so renaming this test means changing
  // the string too. A mismatch doesn't end the test, so the file is still removed below.
  EXPECT_NE(path.find("screenshots/Render.HarnessSavesTheKeyWindowUnderTheWorkingFolder.png"), std::string::npos);
  EXPECT_TRUE(ui::ImageCodec::decode(foundation::files::read(path).value_or("")));
  // The picture is written under the working folder and not in the sandbox, so the test clears it
  // away itself.
  std::filesystem::remove(path);
}

}  // namespace
