#include "platform/ui/attributed_string.h"

#include <algorithm>

namespace ui {
namespace {

bool sameAttributes(const TextAttributes& a, const TextAttributes& b) {
  return a.font == b.font && a.color == b.color && a.paragraph == b.paragraph && a.underline == b.underline;
}

}  // namespace

void TextAttributes::merge(const TextAttributes& other) {
  if (other.font) font = other.font;
  if (other.color) color = other.color;
  if (other.paragraph) paragraph = other.paragraph;
  if (other.underline) underline = other.underline;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(foundation::text::utf16Length(text_)) {
  if (length_ > 0) runs_.push_back({0, length_, std::move(attributes)});
}

void AttributedString::splitAt(size_t index) {
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    if (index <= run.location || index >= run.location + run.length) continue;
    Run tail{index, run.location + run.length - index, run.attributes};
    run.length = index - run.location;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    return;
  }
}

void AttributedString::coalesce() {
  std::vector<Run> merged;
  for (Run& run : runs_) {
    if (!merged.empty() && sameAttributes(merged.back().attributes, run.attributes)) {
      merged.back().length += run.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs_ = std::move(merged);
}

void AttributedString::addAttributes(const TextAttributes& attributes, foundation::text::Range range) {
  if (range.location == foundation::text::kNotFound || range.location >= length_) return;
  const size_t end = std::min(length_, range.location + range.length);
  splitAt(range.location);
  splitAt(end);
  for (Run& run : runs_) {
    if (run.location >= range.location && run.location + run.length <= end) run.attributes.merge(attributes);
  }
  coalesce();
}

void AttributedString::append(const AttributedString& other) {
  for (Run run : other.runs_) {
    run.location += length_;
    runs_.push_back(std::move(run));
  }
  text_ += other.text_;
  length_ += other.length_;
  coalesce();
}

TextAttributes AttributedString::attributesAt(size_t index) const {
  for (const Run& run : runs_) {
    if (index >= run.location && index < run.location + run.length) return run.attributes;
  }
  return {};
}

}  // namespace ui
