// The controls that hold others or only show: groups, sheets and their tabs, progress bars.
#include <QGroupBox>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/fixed_text.h"
#include "runtime/qt/control_widget.h"

namespace tavo::rt::qt {

namespace {

class GroupControl : public ControlWidget {
 public:
  GroupControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index) {
    auto* box = new QGroupBox(qs(def_.text), parent);
    adopt(box);
    // The box has to exist by now, as it is the parent the group's children are made in.
    context.makeChildren(box, index);
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (first || view.text != was.text) static_cast<QGroupBox*>(widget_)->setTitle(qs(view.text));
  }
};

// A tab is its sheet's page: shown, enabled and captioned through the sheet.
class TabControl : public ControlWidget {
 public:
  TabControl(const ControlContext& context, int index, QTabWidget* sheet)
      : ControlWidget(context, index), sheet_(sheet) {
    auto* page = new QWidget(sheet);
    widget_ = page;
    page->setObjectName(qs(def_.effectiveName()));
    context.makeChildren(page, index);
    sheet->addTab(page, qs(def_.text));
  }

  // Replaces the base's `show`, so it must keep shown_ up to date itself. `was` refers to shown_,
  // not to a copy: the new view may be moved in only after the last comparison.
  void show(ControlView view, bool first) override {
    const ControlView& was = shown_;
    // Looked up at each call by the page, so no tab number is kept that could go stale.
    int tab = sheet_->indexOf(widget_);
    if (first || view.visible != was.visible) sheet_->setTabVisible(tab, view.visible);
    if (first || view.enabled != was.enabled) sheet_->setTabEnabled(tab, view.enabled);
    if (first || view.text != was.text) sheet_->setTabText(tab, qs(view.text));
    shown_ = std::move(view);
  }

 protected:
  // Nothing is left to do here, as `show` above handles the whole view without calling it.
  void showOwn(const ControlView&, const ControlView&, bool) override {}

 private:
  QTabWidget* sheet_;
};

class SheetControl : public ControlWidget {
 public:
  SheetControl(const ControlContext& context, int index, QWidget* parent,
               const std::function<void(int, std::unique_ptr<ControlWidget>)>& tabs)
      : ControlWidget(context, index) {
    auto* sheet = new QTabWidget(parent);
    bool captions = false;
    const auto& flat = *context.flat;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      // Only the sheet's direct children become tabs, in the order of the flat list: for sheet 3,
      // entries 4 and 9 with parent 3 give tabs 4 and 9. What lies on a page is made by its own
      // TabControl.
      if (flat[i].parent != index) continue;
      tabs(static_cast<int>(i), std::make_unique<TabControl>(context, static_cast<int>(i), sheet));
      captions = captions || !flat[i].def->text.empty();
    }
    // A sheet whose one tab has no caption is only a frame around its page.
    if (!captions) sheet->setTabBarAutoHide(true);
    adopt(sheet);
  }

 protected:
  // The captions and states shown on the sheet come from each tab's own `show`.
  void showOwn(const ControlView&, const ControlView&, bool) override {}
};

class ProgressControl : public ControlWidget {
 public:
  ProgressControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), bar_(new QProgressBar(parent)) {
    bar_->setRange(0, 100);
    // A new QProgressBar has no value yet; this makes it start at 0%.
    bar_->setValue(0);
    adopt(bar_);
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    if (!first && view.value == was.value) return;
    int percent = std::atoi(std::string(rtrim(view.value)).c_str());
    // atoi gives 0 for an empty or wordy value. QProgressBar ignores a value outside its range and
    // would stay where it was, so 130 is shown as 100 and -5 as 0.
    bar_->setValue(std::clamp(percent, 0, 100));
  }

 private:
  QProgressBar* bar_;
};

}  // namespace

std::unique_ptr<ControlWidget> makeGroup(const ControlContext& context, int index,
                                         QWidget* parent) {
  return std::make_unique<GroupControl>(context, index, parent);
}

// `tabs` is called once for each tab before this returns, and takes ownership of it; the sheet's
// control keeps neither the tabs' controls nor the function.
std::unique_ptr<ControlWidget> makeSheet(
    const ControlContext& context, int index, QWidget* parent,
    const std::function<void(int index, std::unique_ptr<ControlWidget>)>& tabs) {
  return std::make_unique<SheetControl>(context, index, parent, tabs);
}

std::unique_ptr<ControlWidget> makeProgress(const ControlContext& context, int index,
                                            QWidget* parent) {
  return std::make_unique<ProgressControl>(context, index, parent);
}

}  // namespace tavo::rt::qt
