#include "runtime/qt/window_widget.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <map>

#include "platform/fixed_text.h"
#include "runtime/qt/window_layout.h"

namespace tavo::rt::qt {

WindowWidget::WindowWidget(std::shared_ptr<WindowCore> core,
                           std::shared_ptr<std::atomic<bool>> pending)
    : core_(std::move(core)), pending_(std::move(pending)), flat_(flatten(core_->def())) {
  setObjectName(qs(core_->def().name));
  context_.core = core_;
  context_.flat = &flat_;
  context_.charWidth = fontMetrics().averageCharWidth();
  context_.makeChildren = [this](QWidget* container, int index) {
    for (std::size_t i = 0; i < flat_.size(); ++i) {
      if (flat_[i].parent == index) makeControl(static_cast<int>(i), container);
    }
    layOut(container, index);
  };
  context_.enterPressesButton = [this] { return defaultButton() >= 0; };
  context_.enterTaken = [this] { enterTaken_ = true; };
  context_.pressDefault = [this] {
    if (int pressed = defaultButton(); pressed >= 0) core_->userAccept(pressed);
  };
  refreshTimer_.setSingleShot(true);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
  build();
  refresh();
  initialSize();
}

void WindowWidget::open() {
  setVisible(!hidden_);
  // Only a shown window has laid out what its groups and tabs hold; nothing is painted before
  // the fields are aligned.
  if (!hidden_) {
    // A widened prompt column can move the fields of other grids: a few passes settle them.
    for (int pass = 0; pass < 3 && alignForms(); ++pass) {
      resize(size().expandedTo(minimumSizeHint()));
    }
  }
}

WindowWidget::~WindowWidget() {
  // The widgets go before the controls that their signals reach.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

QWidget* WindowWidget::controlWidget(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= controls_.size()) return nullptr;
  const auto& control = controls_[static_cast<std::size_t>(index)];
  return control ? control->widget() : nullptr;
}

void WindowWidget::build() {
  controls_.resize(flat_.size());
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    if (flat_[i].parent == -1) makeControl(static_cast<int>(i), this);
  }
  layOut(this, -1);
  // Tab goes from control to control in the definition's order, whatever line each was put on.
  QWidget* previous = nullptr;
  for (auto& control : controls_) {
    if (!control) continue;
    control->connectUser();
    QWidget* widget = control->widget();
    if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
  auto alert = [this](QKeyCombination keys, Key key) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, key] { core_->userKey(key); });
  };
  alert(Qt::ALT | Qt::Key_F11, Key::kAltF11);
  alert(Qt::ALT | Qt::Key_F12, Key::kAltF12);
}

void WindowWidget::makeControl(int index, QWidget* parent) {
  auto control = makeControlWidget(context_, index, parent,
                                   [this](int tab, std::unique_ptr<ControlWidget> made) {
                                     controls_[static_cast<std::size_t>(tab)] = std::move(made);
                                   });
  if (control) controls_[static_cast<std::size_t>(index)] = std::move(control);
}

void WindowWidget::layOut(QWidget* container, int index) {
  auto* grid = new QGridLayout(container);
  // Height a window has left goes above its buttons, so that they sit at its foot; a tab page's
  // goes below everything it holds.
  bool window = index == -1;
  bool page = !window && flat_[static_cast<std::size_t>(index)].def->kind == ControlKind::kTab;
  bool stretched = false;
  int row = 0;
  auto widgetOf = [&](int i) { return controls_[static_cast<std::size_t>(i)]->widget(); };
  auto lineOf = [&](const std::vector<int>& members) {
    auto* line = new QHBoxLayout;
    bool expands = false;
    for (int i : members) {
      line->addWidget(widgetOf(i));
      expands = expands || (widgetOf(i)->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
    }
    if (!expands) line->addStretch(1);
    return line;
  };
  for (const LayoutLine& line : planLayout(flat_, index)) {
    switch (line.kind) {
      case LineKind::kForm: {
        auto* label = static_cast<QLabel*>(widgetOf(line.prompt));
        label->setBuddy(widgetOf(line.controls.front()));
        forms_.push_back({grid, row, widgetOf(line.controls.front())});
        grid->addWidget(label, row, 0);
        grid->addLayout(lineOf(line.controls), row, 1);
        break;
      }
      case LineKind::kRow:
        grid->addLayout(lineOf(line.controls), row, 0, 1, 2);
        break;
      case LineKind::kWhole:
        grid->addWidget(widgetOf(line.controls.front()), row, 0, 1, 2);
        if (line.stretches) {
          grid->setRowStretch(row, 1);
          stretched = true;
        }
        break;
      case LineKind::kButtons: {
        if (window && !stretched) {
          grid->setRowStretch(row++, 1);
          stretched = true;
        }
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (int i : line.controls) buttons->addWidget(widgetOf(i));
        grid->addLayout(buttons, row, 0, 1, 2);
        break;
      }
    }
    ++row;
  }
  if ((window || page) && !stretched) grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
}

void WindowWidget::scheduleRefresh() {
  if (refreshTimer_.isActive()) return;
  qint64 wait =
      1000 / kRefreshesPerSecond - (sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : 1000);
  if (wait <= 0) {
    refresh();
  } else {
    refreshTimer_.start(static_cast<int>(wait));
  }
}

void WindowWidget::refresh() {
  refreshTimer_.stop();
  pending_->store(false);
  bool first = refreshes_ == 0;
  // Read before the mirror: a change in between sets `pending_` again and refreshes once more.
  unsigned long long revision = core_->revision();
  if (!first && revision == shownRevision_) return;
  std::vector<ControlView> views = core_->controls();
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (controls_[i]) controls_[i]->show(std::move(views[i]), first);
  }
  std::string caption = core_->caption();
  if (first || caption != caption_) {
    setWindowTitle(qs(caption));
    caption_ = std::move(caption);
  }
  int focus = core_->focus();
  if (focus != focus_ && focus >= 0) {
    if (QWidget* widget = controlWidget(focus)) widget->setFocus(Qt::OtherFocusReason);
  }
  focus_ = focus;
  bool hidden = core_->hidden();
  // The first showing waits until the window has its size.
  if (!first && hidden != hidden_) setVisible(!hidden);
  hidden_ = hidden;
  if (core_->frontRequested()) {
    show();
    raise();
    activateWindow();
  }
  shownRevision_ = revision;
  ++refreshes_;
  sinceRefresh_.start();
}

void WindowWidget::initialSize() {
  // The definition's size is in dialog units: a quarter of the font's mean character width
  // across, an eighth of its height down. It is a hint: the window is never smaller than its
  // controls need.
  QFontMetrics metrics = fontMetrics();
  const WindowDef& def = core_->def();
  QSize hinted(def.width * metrics.averageCharWidth() / 4, def.height * metrics.height() / 8);
  layout()->activate();
  resize(hinted.expandedTo(minimumSizeHint()));
}

bool WindowWidget::alignForms() {
  auto leftOf = [this](const Form& form) { return form.field->mapTo(this, QPoint()).x(); };
  int target = 0;
  for (const Form& form : forms_) {
    if (form.field->isVisibleTo(this)) target = std::max(target, leftOf(form));
  }
  // A grid's prompt column widens by what its most indented field lacks.
  std::map<QGridLayout*, int> widen;
  for (const Form& form : forms_) {
    if (!form.field->isVisibleTo(this)) continue;
    int& by = widen[form.grid];
    by = std::max(by, target - leftOf(form));
  }
  bool moved = false;
  for (const Form& form : forms_) {
    auto found = widen.find(form.grid);
    if (found == widen.end() || found->second <= 0) continue;
    form.grid->setColumnMinimumWidth(0, form.grid->cellRect(form.row, 0).width() + found->second);
    found->second = 0;
    moved = true;
  }
  if (!moved) return false;
  // The window first, then each grid inside the space it was given.
  layout()->activate();
  for (const Form& form : forms_) form.grid->activate();
  return true;
}

int WindowWidget::buttonShowing(std::initializer_list<std::string_view> texts) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto& control = controls_[i];
    if (!control || control->def().kind != ControlKind::kButton || isLookupButton(control->def()))
      continue;
    QWidget* button = control->widget();
    if (!button->isVisibleTo(this) || !button->isEnabled()) continue;
    std::string text(rtrim(withoutAccessMark(core_->control(static_cast<int>(i)).text)));
    for (std::string_view wanted : texts) {
      if (sameName(text, wanted)) return static_cast<int>(i);
    }
  }
  return -1;
}

int WindowWidget::cancelButton() const {
  return buttonShowing({"Cancelar", "Salir", "Cerrar"});
}

int WindowWidget::defaultButton() const {
  return buttonShowing({"Aceptar", "Aceptar Cambios", "Seleccionar", "Verificar", "Guardar"});
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & ~(Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  int pressed = -1;
  if (event->key() == Qt::Key_Escape) {
    pressed = cancelButton();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (enterTaken_) {
      enterTaken_ = false;
      event->accept();
      return;
    }
    // A button with the focus is the one Enter presses; else the window's default.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused && focused->isEnabled()) {
      focused->click();
      event->accept();
      return;
    }
    pressed = defaultButton();
  }
  if (pressed < 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  core_->userAccept(pressed);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  // The procedure decides whether its window closes.
  event->ignore();
  core_->userClose();
}

void WindowWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (reportedSize_.isEmpty()) reportedSize_ = size();
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the user's resizes are the procedure's business, in dialog units.
  if (!event->spontaneous() || reportedSize_.isEmpty() || size() == reportedSize_) return;
  reportedSize_ = size();
  QFontMetrics metrics = fontMetrics();
  core_->userResize(width() * 4 / std::max(1, metrics.averageCharWidth()),
                    height() * 8 / std::max(1, metrics.height()));
}

}  // namespace tavo::rt::qt
