// The file dialog's columns as the suite's Spanish user reads them: sizes, kinds and dates in
// Spanish, and the size, kind and date columns as wide as what they show, the name taking the
// rest. A file's kind is told by its name alone: the dialog never reads a file it lists.
#pragma once

#include <QFileDialog>

namespace tavo::rt::qt {

// For a dialog drawn by Qt itself (not the platform's); call before it is shown.
void showColumnsInSpanish(QFileDialog& dialog);

}  // namespace tavo::rt::qt
