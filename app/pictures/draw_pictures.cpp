// draw_pictures RESOURCES PICTURES_TABLE BUNDLE DEMO_PICTURES
//
// Builds the app's bundle at BUNDLE: a link to every file of RESOURCES, and a picture for every
// image of RESOURCES/images.json, sized as it says ("<name>@2x.png" at scale 2), drawn as
// PICTURES_TABLE tells (see its header) from FontAwesome's glyphs, words and flat colours. Draws the
// pictures the demo's server hands out into DEMO_PICTURES: heads ("head_1.png"...) and furniture
// ("furniture_1.png"...). Pictures are
// ours and plain: they decorate and never change a size. Runs at build time in well under a
// second.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

constexpr const char* kIconFont = "FontAwesome";
// Words on a picture are set in the CJK face the screens' texts are drawn in.
constexpr const char* kWordsFont = "WenQuanYi Micro Hei Bold";
constexpr unsigned kUserGlyph = 0xf007;
constexpr unsigned kSmallGlyph = 0xf111;  // a plain dot for names the table does not know

struct Colour {
  double r = 0.6, g = 0.6, b = 0.6, a = 1;
};

struct Picture {
  std::string kind = "icon";
  Colour colour;
  unsigned glyph = 0;
  std::string words;  // drawn in place of the glyph
};

bool readColour(const std::string& hex, Colour& colour) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  unsigned long value = 0;
  try {
    value = std::stoul(hex, nullptr, 16);
  } catch (...) {
    return false;
  }
  if (hex.size() == 6) value = (value << 8) | 0xff;
  colour = {((value >> 24) & 0xff) / 255.0, ((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0,
            (value & 0xff) / 255.0};
  return true;
}

// The table's lines by name; prefixes (names that ended in "*") apart.
struct Table {
  std::map<std::string, Picture> exact;
  std::map<std::string, Picture> prefixes;

  const Picture* find(const std::string& name) const {
    if (auto it = exact.find(name); it != exact.end()) return &it->second;
    const Picture* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, picture] : prefixes) {
      if (name.starts_with(prefix) && prefix.size() >= bestLength) {
        best = &picture;
        bestLength = prefix.size();
      }
    }
    return best;
  }
};

bool readTable(const std::string& path, Table& table) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, colour, glyph;
    Picture picture;
    words >> name >> picture.kind >> colour >> glyph >> picture.words;
    if (!readColour(colour, picture.colour) || name.empty()) {
      std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", path.c_str(), number, line.c_str());
      return false;
    }
    if (!glyph.empty() && glyph != "-") picture.glyph = static_cast<unsigned>(std::stoul(glyph, nullptr, 16));
    if (name.back() == '*') {
      table.prefixes[name.substr(0, name.size() - 1)] = picture;
    } else {
      table.exact[name] = picture;
    }
  }
  return true;
}

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The text in the font centred on (cx, cy), its drawn part scaled to fill a box of `width` by
// `height` as far as its proportions allow (glyphs and words differ in width).
void drawFitted(cairo_t* cr, const char* fontName, const std::string& text, double cx, double cy, double width,
                double height, const Colour& colour) {
  if (text.empty() || width < 1 || height < 1) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(fontName);
  pango_font_description_set_absolute_size(font, height * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const double scale = ink.width > 0 && ink.height > 0 ? std::min(width / ink.width, height / ink.height) : 1;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -(ink.x + ink.width / 2.0), -(ink.y + ink.height / 2.0));
  setColour(cr, colour);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// The glyph centred on (cx, cy), as high as `size` allows.
void drawGlyph(cairo_t* cr, unsigned glyph, double cx, double cy, double size, const Colour& colour) {
  if (glyph == 0) return;
  // UTF-8 of a code point in the private use area (three bytes).
  const std::string text{static_cast<char>(0xe0 | (glyph >> 12)), static_cast<char>(0x80 | ((glyph >> 6) & 0x3f)),
                         static_cast<char>(0x80 | (glyph & 0x3f))};
  drawFitted(cr, kIconFont, text, cx, cy, size, size, colour);
}

// The words centred on (cx, cy), as large as a box of `width` by `height` allows.
void drawWords(cairo_t* cr, const std::string& words, double cx, double cy, double width, double height,
               const Colour& colour) {
  drawFitted(cr, kWordsFont, words, cx, cy, width, height, colour);
}

// What a shape carries: its words across the middle when it has words, else its glyph.
void drawMark(cairo_t* cr, const Picture& picture, double cx, double cy, double glyphSize, double w, double h,
              const Colour& colour) {
  if (!picture.words.empty()) {
    drawWords(cr, picture.words, w / 2, h / 2, w * 0.72, h * 0.5, colour);
  } else {
    drawGlyph(cr, picture.glyph, cx, cy, glyphSize, colour);
  }
}

// A chat bubble: a rounded body with a tail near its top on one side. Its tail and corners lie
// within 12 points of its sides, 22 of its top and 5 of its bottom: at the 50 by 40 of the
// bundle, clear of the column and the row 33 points in, where a chat cell stretches it.
void drawBubble(cairo_t* cr, bool tailLeft, double w, double h, const Colour& colour) {
  constexpr double kTail = 7, kTailTip = 16, kTailHalfBase = 6, kCorner = 5;
  const double bodyLeft = tailLeft ? kTail : 0;
  roundedRect(cr, bodyLeft, 0, w - kTail, h, kCorner);
  const double side = tailLeft ? bodyLeft : w - kTail;
  const double tip = tailLeft ? 0 : w;
  cairo_move_to(cr, side, kTailTip - kTailHalfBase);
  cairo_line_to(cr, tip, kTailTip);
  cairo_line_to(cr, side, kTailTip + kTailHalfBase);
  cairo_close_path(cr);
  setColour(cr, colour);
  cairo_fill(cr);
}

void draw(cairo_t* cr, const Picture& picture, double w, double h) {
  const Colour white{1, 1, 1, 1};
  const double side = std::min(w, h);
  if (picture.kind == "words") {
    drawWords(cr, picture.words, w / 2, h / 2, w * 0.9, h * 0.7, picture.colour);
  } else if (picture.kind == "outline") {
    // A white pill edged in the colour: a choice not taken yet.
    roundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, h / 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill_preserve(cr);
    setColour(cr, picture.colour);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else if (picture.kind == "flat") {
    setColour(cr, picture.colour);
    cairo_paint(cr);
  } else if (picture.kind == "head") {
    setColour(cr, picture.colour);
    cairo_paint(cr);
    drawGlyph(cr, kUserGlyph, w / 2, h / 2 + side * 0.08, side * 0.72, white);
  } else if (picture.kind == "badge") {
    roundedRect(cr, 0, 0, w, h, side * 0.22);
    setColour(cr, picture.colour);
    cairo_fill(cr);
    drawMark(cr, picture, w / 2, h / 2, side * 0.6, w, h, white);
  } else if (picture.kind == "round") {
    cairo_arc(cr, w / 2, h / 2, side / 2, 0, 2 * M_PI);
    setColour(cr, picture.colour);
    cairo_fill(cr);
    drawMark(cr, picture, w / 2, h / 2, side * 0.52, w, h, white);
  } else if (picture.kind == "bubble-left" || picture.kind == "bubble-right") {
    drawBubble(cr, picture.kind == "bubble-left", w, h, picture.colour);
  } else if (picture.kind == "pill") {
    roundedRect(cr, 0, 0, w, h, h / 2);
    setColour(cr, picture.colour);
    cairo_fill(cr);
    drawMark(cr, picture, h * 0.6, h / 2, h * 0.55, w, h, white);
  } else {
    drawMark(cr, picture, w / 2, h / 2, side * 0.86, w, h, picture.colour);
  }
}

// A picture for a name the table does not know: plain, and plainly not a stand-in box.
Picture fallback(double w, double h) {
  Picture picture;
  if (w * h >= 100 * 100) {
    picture.kind = "flat";
    picture.colour = {0.95, 0.95, 0.95, 1};
  } else {
    picture.kind = "icon";
    picture.colour = {0.75, 0.75, 0.75, 1};
    picture.glyph = kSmallGlyph;
  }
  return picture;
}

bool writePicture(const Picture& picture, double width, double height, double scale, const std::string& path) {
  const int pw = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, static_cast<double>(pw) / width, static_cast<double>(ph) / height);
  draw(cr, picture, width, height);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

// Without the icon font pango would draw other fonts' "missing glyph" boxes.
bool hasIconFont() {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = std::string(pango_font_family_get_name(families[i])) == kIconFont;
  g_free(families);
  return found;
}

bool linkResources(const fs::path& resources, const fs::path& bundle) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(resources, error)) {
    const fs::path link = bundle / entry.path().filename();
    fs::remove_all(link, error);
    fs::create_symlink(fs::absolute(entry.path()), link, error);
    if (error) return false;
  }
  return !error;
}

// The heads the demo's server hands out, one colour each, and its furniture: a living room, a
// bedroom, a kitchen, a study, a bathroom and a garden.
bool drawDemoPictures(const fs::path& folder) {
  const char* colours[] = {"f48fb1", "90caf9", "ce93d8", "80cbc4", "ffcc80", "a5d6a7", "ef9a9a", "b0bec5"};
  int number = 1;
  for (const char* hex : colours) {
    Picture head;
    head.kind = "head";
    readColour(hex, head.colour);
    if (!writePicture(head, 160, 160, 1, (folder / ("head_" + std::to_string(number++) + ".png")).string())) {
      return false;
    }
  }
  const unsigned furniture[] = {0xf26c, 0xf236, 0xf0f5, 0xf02d, 0xf2cd, 0xf18c};
  number = 1;
  for (const unsigned glyph : furniture) {
    Picture piece;
    piece.kind = "badge";
    piece.glyph = glyph;
    readColour("ffb74d", piece.colour);
    if (!writePicture(piece, 120, 120, 1, (folder / ("furniture_" + std::to_string(number++) + ".png")).string())) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s RESOURCES PICTURES_TABLE BUNDLE DEMO_PICTURES\n", argv[0]);
    return 2;
  }
  const fs::path resources = argv[1];
  const fs::path bundle = argv[3];
  const fs::path demoPictures = argv[4];
  if (!hasIconFont()) {
    std::fprintf(stderr, "the font %s is missing: install the package fonts-font-awesome\n", kIconFont);
    return 1;
  }
  Table table;
  if (!readTable(argv[2], table)) return 1;
  std::ifstream manifestFile(resources / "images.json");
  const auto manifest = nlohmann::json::parse(manifestFile, nullptr, false);
  if (!manifest.is_object()) {
    std::fprintf(stderr, "cannot read %s\n", (resources / "images.json").c_str());
    return 1;
  }
  std::error_code error;
  fs::remove_all(bundle, error);
  fs::create_directories(bundle, error);
  fs::create_directories(demoPictures, error);
  if (error || !linkResources(resources, bundle)) {
    std::fprintf(stderr, "cannot make the bundle at %s\n", bundle.c_str());
    return 1;
  }
  for (const auto& [name, entry] : manifest.items()) {
    const double width = entry.value("width", 0.0);
    const double height = entry.value("height", 0.0);
    const double scale = entry.value("scale", 1.0);
    if (width <= 0 || height <= 0 || scale <= 0) continue;
    const Picture* known = table.find(name);
    const Picture picture = known ? *known : fallback(width, height);
    const std::string suffix = scale == 1 ? "" : "@" + std::to_string(static_cast<int>(scale)) + "x";
    if (!writePicture(picture, width, height, scale, (bundle / (name + suffix + ".png")).string())) {
      std::fprintf(stderr, "cannot write the picture %s\n", name.c_str());
      return 1;
    }
  }
  return drawDemoPictures(demoPictures) ? 0 : 1;
}
