// Checks of a shown window's arrangement, for the screenshots and the tests: what a reviewer
// would see as cut or overlapping. GUI thread only.
#pragma once

#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace tavo::rt::qt {

// What is wrong with the arrangement of a shown window: a control cut (smaller than it needs to
// show its text), outside its container or its window, or overlapping a sibling; and, for a
// window that has just opened (`opening`), an entry narrower than the value it opens with. One
// sentence each.
std::vector<std::string> layoutProblems(QWidget& window, bool opening = true);

// The width of a button's text and icon, without the style's margins.
int textWidthOf(const QAbstractButton& button);

}  // namespace tavo::rt::qt
