// The controls the user presses or picks with: check boxes, buttons and drop lists.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "runtime/qt/control_widget.h"
#include "runtime/qt/layout_check.h"
#include "runtime/qt/window_layout.h"

namespace tavo::rt::qt {

namespace {

// The suite's icon file when it is there and readable; else a standard icon of the same sense.
QIcon iconFor(const ControlDef& def, const QStyle& style) {
  if (auto native = toNativePath(def.icon)) {
    QString path = qs(*native);
    if (QFileInfo(path).isFile()) {
      QIcon icon(path);
      // A file can exist and still hold no image Qt can read; a null pixmap shows that, and the
      // standard icon below is used instead.
      if (!icon.pixmap(16, 16).isNull()) return icon;
    }
  }
  std::string name = lower(def.icon);
  // rfind from position 0 tests the prefix only: "Subir.ico" is lowered to "subir.ico" and gets
  // the arrow, while a name with "subir" further on gets the file icon.
  QStyle::StandardPixmap standard =
      name.rfind("subir", 0) == 0 ? QStyle::SP_ArrowUp : QStyle::SP_FileIcon;
  return style.standardIcon(standard);
}

class CheckControl : public ControlWidget {
 public:
  CheckControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), box_(new QCheckBox(qs(def_.text), parent)) {
    adopt(box_);
  }

  void connectUser() override {
    // `clicked` comes from the user's click and not from setChecked, so a value put in by
    // `showOwn` is not reported back as if the user had ticked the box.
    QObject::connect(box_, &QCheckBox::clicked, box_, [this](bool ticked) {
      unlessRefused(context_.core->userCheck(index_, ticked));
    });
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.text != was.text) box_->setText(qs(view.text));
    // Only "1", blanks at its end aside, ticks the box; an empty value or any other text clears
    // it.
    if (first || view.value != was.value) box_->setChecked(rtrim(view.value) == "1");
  }

 private:
  QCheckBox* box_;
};

class ButtonControl : public ControlWidget {
 public:
  ButtonControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), button_(new QPushButton(qs(def_.text), parent)) {
    // In a dialog Qt lets Enter press an auto-default button; without this, Enter could press a
    // button the user did not mean.
    button_->setAutoDefault(false);
    if (!def_.icon.empty()) button_->setIcon(iconFor(def_, *button_->style()));
    if (def_.wide) button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A lookup beside its field is as narrow as its "...".
    if (isLookupButton(def_)) button_->setFixedWidth(textWidthOf(*button_) + kEntryPadding);
    adopt(button_);
  }

  void connectUser() override {
    QObject::connect(button_, &QPushButton::clicked, button_,
                     [this] { context_.core->userAccept(index_); });
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.text != was.text) button_->setText(qs(view.text));
  }

 private:
  QPushButton* button_;
};

// A drop list of fixed items, or bound to a list whose first column it shows.
class DropListControl : public ControlWidget {
 public:
  // Whether the definition names a list settles for good which kind of box this is, and with it
  // how `connectUser` and `showOwn` treat it.
  DropListControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), combo_(new QComboBox(parent)), bound_(!def_.list.empty()) {
    if (!bound_) {
      for (const auto& item : def_.items) combo_->addItem(qs(item));
      combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      combo_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
      // A list's entries come and go: the box keeps a modest width and its popup is wider.
      combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      combo_->setMinimumContentsLength(8);
      combo_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Qt makes the first item added to an empty box the current one; -1 takes that back, so the
    // box is blank until a value is shown.
    combo_->setCurrentIndex(-1);
    adopt(combo_);
  }

  void connectUser() override {
    // `activated` is sent for the user's choice only, also when the same item is picked again;
    // setCurrentIndex in `showOwn` does not send it.
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int item) {
      if (item < 0) return;
      // A bound box reports the row, counted from 1, and a fixed one the item's text: picking the
      // third item (item 2) selects row 3 or types that item's words.
      unlessRefused(bound_ ? context_.core->userSelect(index_, item + 1)
                           : context_.core->userType(index_, combo_->itemText(item).toStdString()));
    });
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (!bound_) {
      if (first || view.value != was.value) {
        // Stays -1, a blank box, when no item matches the value. The loop runs to the end, so of
        // two items with the same name the last is shown.
        int found = -1;
        for (int i = 0; i < combo_->count(); ++i) {
          if (sameName(combo_->itemText(i).toStdString(), rtrim(view.value))) found = i;
        }
        combo_->setCurrentIndex(found);
      }
      return;
    }
    bool rowsChanged = first || !sameRows(view.rows, was.rows);
    if (rowsChanged) {
      combo_->clear();
      int widest = 0;
      for (const auto& row : view.rows) {
        // A row without cells still adds an empty item: item numbers must keep step with row
        // numbers, since a pick is reported as item + 1.
        QString item = row.cells.empty() ? QString() : qs(rtrim(row.cells.front()));
        combo_->addItem(item);
        widest = std::max(widest, combo_->fontMetrics().horizontalAdvance(item));
      }
      // Measured anew at each refill, so the popup also narrows again when the long entries are
      // gone.
      combo_->view()->setMinimumWidth(widest + pixelsOfChars(4));
    }
    // Refilling loses the current item, so it is set again even when the selected row is the same.
    // Rows count from 1: row 3 is item 2, and 0 becomes -1, nothing selected.
    if (rowsChanged || view.selected != was.selected) combo_->setCurrentIndex(view.selected - 1);
  }

 private:
  QComboBox* combo_;
  const bool bound_;
};

}  // namespace

std::unique_ptr<ControlWidget> makeCheck(const ControlContext& context, int index,
                                         QWidget* parent) {
  return std::make_unique<CheckControl>(context, index, parent);
}

std::unique_ptr<ControlWidget> makeButton(const ControlContext& context, int index,
                                          QWidget* parent) {
  return std::make_unique<ButtonControl>(context, index, parent);
}

// The caller does not say which kind of list it wants: the control's definition decides between
// fixed items and a bound list.
std::unique_ptr<ControlWidget> makeDropList(const ControlContext& context, int index,
                                            QWidget* parent) {
  return std::make_unique<DropListControl>(context, index, parent);
}

}  // namespace tavo::rt::qt
