#pragma once

#include <string>

namespace ui {

class View;

// One line per view: class, frame, and what it shows (texts, images, tag, hidden), indented by
// depth. For logs, failure messages and the app's screen dump.
std::string describeView(const View& view);
std::string describeTree(const View& root);

}  // namespace ui
