/*
 * Measures text and breaks it into lines using fixed advances instead of real glyph widths. Text
 * is cut into grapheme clusters, each classified once for its advance and its breaking behaviour.
 * LineBreaker then fills lines greedily from those clusters, and fit() drops the lines beyond the
 * line limit or the box height and adds up the size. Both layout() overloads share this path and
 * differ in how a cluster finds its font. Clusters hold bare font pointers, so the fonts must
 * outlive the layout call.
 */
#include "platform/ui/text_metrics.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/text.h"

namespace ui {
namespace {

// Tolerance for rounding in summed advances, so a line that fills the box exactly is not wrapped
// or dropped over a tiny excess.
constexpr double kSlack = 1e-9;

enum class Kind { Normal, Space, Wide, Hyphen, Newline };

// Offsets are half-open and kept in both bytes and UTF-16 units, so a finished line can report
// either without rescanning the text.
struct Cluster {
  size_t byteStart;
  size_t byteEnd;
  size_t utf16Start;
  size_t utf16End;
  double advance;
  const Font* font;  // Not owned: points into the caller's fonts for the length of one layout.
  Kind kind;
};

// Gives 0 for an empty cluster and U+FFFD for malformed UTF-8, so callers need no error path.
UChar32 firstCodePoint(std::string_view cluster) {
  if (cluster.empty()) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(cluster.data());
  size_t offset = 0;
  UChar32 c;
  U8_NEXT_OR_FFFD(bytes, offset, cluster.size(), c);
  return c;
}

bool isInvisible(UChar32 c) {
  return u_charType(c) == U_CONTROL_CHAR || (c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 ||
         c == 0xFEFF;
}

// The first code point alone does not settle the width. The digit in a keycap sequence is narrow
// by itself, but the selector or U+20E3 after it makes the cluster full width.
bool isFullWidth(std::string_view cluster, UChar32 first) {
  const int width = u_getIntPropertyValue(first, UCHAR_EAST_ASIAN_WIDTH);
  if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return true;
  if (u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION)) return true;
  if (TextMetrics::isEmojiByDefault(cluster)) return true;
  // U+20E3 (keycap) in UTF-8.
  return cluster.find(kEmojiPresentationSelector) != std::string_view::npos ||
         cluster.find("\xE2\x83\xA3") != std::string_view::npos;
}

}  // namespace

// U+2764 lies in the range, has the Emoji property and lacks Emoji_Presentation, so it gives true;
// followed by U+FE0E it gives false. Characters that are emoji by presentation give false here,
// and isFullWidth() catches them by its own earlier test.
bool TextMetrics::isEmojiByDefault(std::string_view cluster) {
  constexpr UChar32 kSymbolBlocksStart = 0x2600;  // Miscellaneous Symbols, then Dingbats
  constexpr UChar32 kSymbolBlocksEnd = 0x27BF;
  const UChar32 first = firstCodePoint(cluster);
  if (first < kSymbolBlocksStart || first > kSymbolBlocksEnd) return false;
  if (!u_hasBinaryProperty(first, UCHAR_EMOJI) || u_hasBinaryProperty(first, UCHAR_EMOJI_PRESENTATION)) return false;
  // U+FE0E (text presentation selector) in UTF-8.
  return cluster.find("\xEF\xB8\x8E") == std::string_view::npos;
}

namespace {

bool isBreakingSpace(UChar32 c) {
  if (c == ' ' || c == '\t') return true;
  // These have the space separator category too, so they must be ruled out before the general test
  // below.
  if (c == 0x00A0 || c == 0x2007 || c == 0x202F) return false;  // no-break spaces
  return u_charType(c) == U_SPACE_SEPARATOR;
}

// The order of the tests matters. A newline is also a control character and would otherwise pass
// as an invisible Normal cluster; searching the whole cluster also catches "\r\n", which is one
// cluster. The ideographic space is full width, so it becomes Wide, not Space, and counts towards
// a line's visible width. Offsets and font stay zero for clustersOf() to fill in.
Cluster classify(std::string_view cluster, double pointSize) {
  Cluster out{};
  const UChar32 first = firstCodePoint(cluster);
  if (cluster.find('\n') != std::string_view::npos) {
    out.kind = Kind::Newline;
    out.advance = 0;
  } else if (isInvisible(first)) {
    out.kind = first == '\t' ? Kind::Space : Kind::Normal;
    out.advance = 0;
  } else if (isFullWidth(cluster, first)) {
    out.kind = Kind::Wide;
    out.advance = pointSize;
  } else {
    out.kind = isBreakingSpace(first) ? Kind::Space : first == '-' ? Kind::Hyphen : Kind::Normal;
    out.advance = pointSize / 2;
  }
  return out;
}

// Written as a negated comparison so that NaN counts as unlimited too.
bool unlimited(double extent) { return !(extent > 0) || std::isinf(extent); }

// Splits `text` into classified clusters, each measured in the font that `fontAt` gives for
// its first UTF-16 unit.
template <class FontAt>
std::vector<Cluster> clustersOf(std::string_view text, FontAt&& fontAt) {
  std::vector<Cluster> clusters;
  size_t byte = 0;
  size_t utf16 = 0;
  for (const std::string& piece : foundation::text::composedCharacters(text)) {
    // Must be a reference to a font that outlives the clusters, since its address is stored below.
    // Offsets are passed in rising order, which the attributed layout() relies on.
    const Font& font = fontAt(utf16);
    Cluster cluster = classify(piece, font.size);
    cluster.font = &font;
    cluster.byteStart = byte;
    cluster.byteEnd = byte + piece.size();
    cluster.utf16Start = utf16;
    utf16 += foundation::text::utf16Length(piece);
    cluster.utf16End = utf16;
    byte = cluster.byteEnd;
    clusters.push_back(cluster);
  }
  return clusters;
}

// Greedy line filling over a list of clusters.
class LineBreaker {
 public:
  // Keeps references to the clusters and the fallback font, so both must outlive it. Good for one
  // run() only, which moves the lines out.
  LineBreaker(const std::vector<Cluster>& clusters, double maxWidth, LineBreakMode mode, const Font& fallback)
      : clusters_(clusters), maxWidth_(maxWidth), charWrap_(mode == LineBreakMode::CharWrap), fallback_(fallback) {}

  std::vector<TextLine> run() {
    size_t i = 0;
    while (i < clusters_.size()) {
      if (clusters_[i].kind == Kind::Newline) {
        // The newline cluster belongs to no line: the line ends before it and the next starts
        // after it. "a\n\nb" gives "a", an empty line and "b".
        finishLine(i);
        lineStart_ = ++i;
        // A break at the very end still opens an (empty) last line.
        if (i == clusters_.size()) finishLine(i);
        continue;
      }
      const size_t segmentEnd = endOfSegment(i);
      placeSegment(i, segmentEnd);
      i = segmentEnd;
    }
    // After a final newline lineStart_ equals the size, so the empty last line is not added twice.
    if (lineStart_ < clusters_.size()) finishLine(clusters_.size());
    return std::move(lines_);
  }

 private:
  // The order sets the priority: a newline always ends a segment, and a space never starts one,
  // even in char wrapping. A segment is thus a piece of content with its trailing spaces, such as
  // "hello ".
  bool breakBetween(size_t left, size_t right) const {
    const Kind a = clusters_[left].kind;
    const Kind b = clusters_[right].kind;
    if (b == Kind::Newline) return true;
    if (b == Kind::Space) return false;  // spaces stay with what they follow
    if (charWrap_) return true;
    return a == Kind::Space || a == Kind::Hyphen || a == Kind::Wide || b == Kind::Wide;
  }

  size_t endOfSegment(size_t start) const {
    size_t end = start + 1;
    while (end < clusters_.size() && !breakBetween(end - 1, end)) ++end;
    return end;
  }

  // Tests the fit without the trailing spaces. With advances of 5 and a width of 30, "ab " leaves
  // the pen at 15, so "cde" (15) still fits at exactly 30, while "cdef" (20) would reach 35 and
  // starts a new line.
  void placeSegment(size_t start, size_t end) {
    size_t contentEnd = end;
    while (contentEnd > start && clusters_[contentEnd - 1].kind == Kind::Space) --contentEnd;
    double contentWidth = 0;
    for (size_t k = start; k < contentEnd; ++k) contentWidth += clusters_[k].advance;

    if (contentEnd > start) {
      // Without the lineHasContent_ check, an over-wide segment at the start of a line would first
      // close an empty line.
      if (lineHasContent_ && penWidth_ + contentWidth > maxWidth_ + kSlack) {
        finishLine(start);
        lineStart_ = start;
      }
      // Tested again because finishLine() may just have reset the pen to 0. What still does not
      // fit is split cluster by cluster.
      if (penWidth_ + contentWidth <= maxWidth_ + kSlack) {
        for (size_t k = start; k < contentEnd; ++k) penWidth_ += clusters_[k].advance;
        visibleWidth_ = penWidth_;
        lineHasContent_ = true;
      } else {
        breakOverWide(start, contentEnd);
      }
    }
    // Spaces move the pen but not visibleWidth_, so they separate words yet do not widen the line
    // or cause a wrap themselves.
    for (size_t k = contentEnd; k < end; ++k) penWidth_ += clusters_[k].advance;
  }

  // A segment wider than the line: cluster by cluster, at least one per line.
  void breakOverWide(size_t start, size_t end) {
    // With advances of 5 and a width of 12, "abcde" becomes "ab", "cd" and "e". The last piece
    // stays open, so the next segment can follow it on the same line.
    for (size_t k = start; k < end; ++k) {
      const double advance = clusters_[k].advance;
      if (lineHasContent_ && penWidth_ + advance > maxWidth_ + kSlack) {
        finishLine(k);
        lineStart_ = k;
      }
      penWidth_ += advance;
      visibleWidth_ = penWidth_;
      lineHasContent_ = true;
    }
  }

  // Closes the line that runs from lineStart_ up to (not including) `end`.
  void finishLine(size_t end) {
    TextLine line;
    const Font* tallest = nullptr;
    for (size_t k = lineStart_; k < end; ++k) {
      const Font* font = clusters_[k].font;
      // Height comes from the font with the largest line height, while ascent and descent are
      // maximised separately, so in mixed text the three may come from different fonts.
      if (!tallest || font->lineHeight() > tallest->lineHeight()) tallest = font;
      line.ascent = std::max(line.ascent, font->ascent());
      line.descent = std::max(line.descent, font->descent());
    }
    if (!tallest) {
      // An empty line takes the font of the break that made it, or of the text before it.
      const size_t at = std::min(end, clusters_.size() - 1);
      tallest = clusters_.empty() ? &fallback_ : clusters_[at].font;
      line.ascent = tallest->ascent();
      line.descent = tallest->descent();
    }
    line.height = tallest->lineHeight();
    if (lineStart_ < end) {
      line.byteStart = clusters_[lineStart_].byteStart;
      line.byteEnd = clusters_[end - 1].byteEnd;
      line.utf16Start = clusters_[lineStart_].utf16Start;
      line.utf16Length = clusters_[end - 1].utf16End - line.utf16Start;
    } else {
      // An empty line still gets a position: the start of the cluster at `end`, or the end of the
      // text when there is none. For "a\n" the second line starts at 2 with length 0.
      const size_t at = std::min(end, clusters_.size());
      line.byteStart = line.byteEnd = at < clusters_.size() ? clusters_[at].byteStart : clusters_.back().byteEnd;
      line.utf16Start = at < clusters_.size() ? clusters_[at].utf16Start : clusters_.back().utf16End;
    }
    // The line's range includes its trailing spaces, but its width does not.
    line.width = visibleWidth_;
    lines_.push_back(line);
    // Only the measures are reset. The caller must move lineStart_ itself, since a newline is
    // skipped and a wrapped cluster is not.
    penWidth_ = 0;
    visibleWidth_ = 0;
    lineHasContent_ = false;
  }

  const std::vector<Cluster>& clusters_;
  double maxWidth_;
  bool charWrap_;
  const Font& fallback_;
  std::vector<TextLine> lines_;
  size_t lineStart_ = 0;
  double penWidth_ = 0;      // spaces included
  double visibleWidth_ = 0;  // up to the last non-space cluster
  bool lineHasContent_ = false;
};

// Applies the line limit first, then the height. Three lines of 20 with spacing 5 reach 20, 45 and
// 70, so a box 50 high keeps two, reports a height of 45 and sets truncated.
TextBlock fit(std::vector<TextLine> lines, Size box, const TextLayoutOptions& options) {
  TextBlock block;
  size_t kept = lines.size();
  if (options.maximumLines > 0) kept = std::min(kept, static_cast<size_t>(options.maximumLines));
  if (!unlimited(box.height)) {
    double height = 0;
    size_t fitting = 0;
    for (size_t k = 0; k < kept; ++k) {
      height += lines[k].height + (k > 0 ? options.lineSpacing : 0);
      if (height > box.height + kSlack) break;
      fitting = k + 1;
    }
    // Keeps the first line even when it is taller than the box; the inner min leaves 0 when there
    // are no lines at all.
    kept = std::max<size_t>(std::min<size_t>(1, kept), fitting);
  }
  block.truncated = kept < lines.size();
  lines.resize(kept);
  for (size_t k = 0; k < lines.size(); ++k) {
    block.size.width = std::max(block.size.width, lines[k].width);
    block.size.height += lines[k].height + (k > 0 ? options.lineSpacing : 0);
  }
  block.lines = std::move(lines);
  return block;
}

TextBlock layoutClusters(const std::vector<Cluster>& clusters, const Font& font, Size box,
                         const TextLayoutOptions& options) {
  // Empty text gives no lines and a zero size, not one empty line. finishLine() also counts on at
  // least one cluster being there.
  if (clusters.empty()) return {};
  const double maxWidth = unlimited(box.width) ? std::numeric_limits<double>::infinity() : box.width;
  LineBreaker breaker(clusters, maxWidth, options.lineBreakMode, font);
  return fit(breaker.run(), box, options);
}

}  // namespace

double TextMetrics::advance(std::string_view cluster, double pointSize) {
  return classify(cluster, pointSize).advance;
}

// Unlike layout(), this counts trailing spaces and does not break at newlines, which add 0.
double TextMetrics::width(std::string_view text, const Font& font) {
  double total = 0;
  for (const std::string& cluster : foundation::text::composedCharacters(text)) total += advance(cluster, font.size);
  return total;
}

TextBlock TextMetrics::layout(std::string_view text, const Font& font, Size box, const TextLayoutOptions& options) {
  // The explicit return type matters: without it the lambda would return a copy, and the clusters
  // would point at a font that is gone.
  return layoutClusters(clustersOf(text, [&](size_t) -> const Font& { return font; }), font, box, options);
}

TextBlock TextMetrics::layout(const AttributedString& text, const Font& font, Size box,
                              const TextLayoutOptions& options) {
  // One font per run, kept alive for the layout; clusters point into this list.
  std::vector<Font> runFonts;
  runFonts.reserve(text.runs().size());
  for (const auto& run : text.runs()) runFonts.push_back(run.attributes.font.value_or(font));
  size_t run = 0;
  const auto fontAt = [&](size_t index) -> const Font& {
    while (run + 1 < text.runs().size() && index >= text.runs()[run].location + text.runs()[run].length) ++run;
    return runFonts.empty() ? font : runFonts[run];
  };
  // Works on a copy, as the paragraph style replaces only spacing and break mode; maximumLines
  // still comes from the caller.
  TextLayoutOptions effective = options;
  if (const auto& paragraph = text.attributesAt(0).paragraph) {
    effective.lineSpacing = paragraph->lineSpacing;
    effective.lineBreakMode = paragraph->lineBreakMode;
  }
  return layoutClusters(clustersOf(text.text(), fontAt), font, box, effective);
}

}  // namespace ui
