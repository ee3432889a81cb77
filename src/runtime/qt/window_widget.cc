#include "runtime/qt/window_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "runtime/qt/layout_check.h"
#include "runtime/qt/rows_model.h"
#include "runtime/qt/rows_view.h"
#include "runtime/qt/window_layout.h"

namespace tavo::rt::qt {

namespace {

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isRows(const ControlDef& def) {
  return def.kind == ControlKind::kList || def.kind == ControlKind::kTree;
}

bool sameRows(const std::vector<RowView>& a, const std::vector<RowView>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRow);
}

// The suite's icon file when it is there and readable; else a standard icon of the same sense.
QIcon iconFor(const ControlDef& def, const QStyle& style) {
  if (auto native = toNativePath(def.icon)) {
    QString path = qs(*native);
    if (QFileInfo(path).isFile()) {
      QIcon icon(path);
      if (!icon.pixmap(16, 16).isNull()) return icon;
    }
  }
  std::string name = lower(def.icon);
  QStyle::StandardPixmap standard =
      name.rfind("subir", 0) == 0 ? QStyle::SP_ArrowUp : QStyle::SP_FileIcon;
  return style.standardIcon(standard);
}

// Space a line edit or a button needs around its text: frame and margins.
constexpr int kEntryPadding = 16;
// The widest a list column starts, in characters; its cells show whole as tooltips.
constexpr int kWidestColumn = 30;

}  // namespace

WindowWidget::WindowWidget(std::shared_ptr<WindowCore> core,
                           std::shared_ptr<std::atomic<bool>> pending)
    : core_(std::move(core)), pending_(std::move(pending)), flat_(flatten(core_->def())) {
  setObjectName(qs(core_->def().name));
  refreshTimer_.setSingleShot(true);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
  build();
  refresh();
  initialSize();
  setVisible(!hidden_);
}

WindowWidget::~WindowWidget() = default;

int WindowWidget::pixelsOfChars(int characters) const {
  return characters * fontMetrics().averageCharWidth();
}

QWidget* WindowWidget::controlWidget(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= controls_.size()) return nullptr;
  return controls_[static_cast<std::size_t>(index)].widget;
}

void WindowWidget::build() {
  controls_.resize(flat_.size());
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    if (flat_[i].parent == -1) makeControl(static_cast<int>(i), this);
  }
  layOut(this, -1);
  for (std::size_t i = 0; i < flat_.size(); ++i) connectUser(static_cast<int>(i));
  auto alert = [this](QKeyCombination keys, Key key) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, key] { core_->userKey(key); });
  };
  alert(Qt::ALT | Qt::Key_F11, Key::kAltF11);
  alert(Qt::ALT | Qt::Key_F12, Key::kAltF12);
}

QWidget* WindowWidget::makeControl(int index, QWidget* parent) {
  auto at = static_cast<std::size_t>(index);
  const ControlDef& def = *flat_[at].def;
  Control& control = controls_[at];
  QWidget* widget = nullptr;
  auto makeChildren = [&](QWidget* container) {
    for (std::size_t i = 0; i < flat_.size(); ++i) {
      if (flat_[i].parent == index) makeControl(static_cast<int>(i), container);
    }
    layOut(container, index);
  };

  switch (def.kind) {
    case ControlKind::kPrompt:
      widget = new QLabel(qs(def.text), parent);
      break;
    case ControlKind::kEntry: {
      auto* edit = new QLineEdit(parent);
      if (def.width > 0) edit->setMaxLength(def.width);
      if (def.date) {
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                            kEntryPadding);
      } else if (def.width <= 12) {
        edit->setFixedWidth(pixelsOfChars(std::max(def.width, 2) + 1) + kEntryPadding);
      } else {
        edit->setMinimumWidth(pixelsOfChars(12) + kEntryPadding);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      }
      widget = edit;
      break;
    }
    case ControlKind::kText: {
      auto* label = new QLabel(parent);
      label->setWordWrap(true);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      label->setMinimumWidth(pixelsOfChars(std::min(std::max(def.width, 4), 40)));
      label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      widget = label;
      break;
    }
    case ControlKind::kDropList: {
      auto* combo = new QComboBox(parent);
      if (def.list.empty()) {
        for (const auto& item : def.items) combo->addItem(qs(item));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      } else {
        // A list's entries come and go: the box keeps a modest width and its popup is wider.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
        combo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      }
      combo->setCurrentIndex(-1);
      widget = combo;
      break;
    }
    case ControlKind::kCheck:
      widget = new QCheckBox(qs(def.text), parent);
      break;
    case ControlKind::kButton: {
      auto* button = new QPushButton(qs(def.text), parent);
      button->setAutoDefault(false);
      if (!def.icon.empty()) button->setIcon(iconFor(def, *button->style()));
      if (def.wide) button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // A lookup beside its field is as narrow as its "...".
      if (isLookupButton(def)) button->setFixedWidth(textWidthOf(*button) + kEntryPadding);
      widget = button;
      break;
    }
    case ControlKind::kGroup: {
      auto* box = new QGroupBox(qs(def.text), parent);
      widget = box;
      control.widget = widget;
      makeChildren(box);
      break;
    }
    case ControlKind::kSheet: {
      auto* sheet = new QTabWidget(parent);
      bool captions = false;
      for (std::size_t i = 0; i < flat_.size(); ++i) {
        if (flat_[i].parent != index) continue;
        auto* page = new QWidget(sheet);
        Control& tab = controls_[i];
        tab.widget = page;
        tab.sheet = sheet;
        page->setObjectName(qs(flat_[i].def->effectiveName()));
        for (std::size_t j = 0; j < flat_.size(); ++j) {
          if (flat_[j].parent == static_cast<int>(i)) makeControl(static_cast<int>(j), page);
        }
        layOut(page, static_cast<int>(i));
        sheet->addTab(page, qs(flat_[i].def->text));
        captions = captions || !flat_[i].def->text.empty();
      }
      // A sheet whose one tab has no caption is only a frame around its page.
      if (!captions) sheet->setTabBarAutoHide(true);
      widget = sheet;
      break;
    }
    case ControlKind::kTab:
      return nullptr;  // made by its sheet
    case ControlKind::kProgress: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      widget = bar;
      break;
    }
    case ControlKind::kList:
    case ControlKind::kTree: {
      bool tree = def.kind == ControlKind::kTree;
      auto* rows = new RowsModel(def.columns, def.marks, tree, def.tip.empty(), nullptr);
      auto* view = new RowsView(rows, def.marks, tree, parent);
      rows->setParent(view);
      bool headings = std::any_of(def.columns.begin(), def.columns.end(),
                                  [](const ColumnSpec& c) { return !c.heading.empty(); });
      view->setHeaderHidden(!headings);
      for (std::size_t c = 0; c + 1 < def.columns.size(); ++c) {
        // As wide as its characters ask, and never narrower than its heading.
        int chars = std::min(std::max(def.columns[c].width, 4), kWidestColumn);
        int heading = view->header()->fontMetrics().horizontalAdvance(qs(def.columns[c].heading));
        view->setColumnWidth(static_cast<int>(c),
                             std::max(pixelsOfChars(chars + 2), heading + kEntryPadding));
      }
      int lines = tree ? 12 : 6;
      view->setMinimumHeight(view->fontMetrics().height() * 3 / 2 * lines);
      view->setMinimumWidth(pixelsOfChars(24));
      view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      if (!def.cursor.empty()) view->viewport()->setCursor(Qt::PointingHandCursor);
      if (!def.tip.empty()) view->viewport()->setToolTip(qs(def.tip));
      control.rows = rows;
      control.view = view;
      widget = view;
      break;
    }
  }
  control.widget = widget;
  widget->setObjectName(qs(def.effectiveName()));
  // How the control is named to whoever checks the layout: its name, else the text it shows.
  std::string known =
      def.effectiveName().empty() ? withoutAccessMark(def.text) : def.effectiveName();
  widget->setProperty("tavoControl", qs(known));
  if (!def.tip.empty()) widget->setToolTip(qs(def.tip));
  if (!def.font.empty()) {
    QFont font = widget->font();
    font.setFamily(qs(def.font));
    widget->setFont(font);
  }
  if (!def.cursor.empty() && !isRows(def)) widget->setCursor(Qt::PointingHandCursor);
  return widget;
}

void WindowWidget::layOut(QWidget* container, int index) {
  auto* grid = new QGridLayout(container);
  // Height a window has left goes above its buttons, so that they sit at its foot; a tab page's
  // goes below everything it holds.
  bool window = index == -1;
  bool page = !window && flat_[static_cast<std::size_t>(index)].def->kind == ControlKind::kTab;
  bool stretched = false;
  int row = 0;
  auto widgetOf = [&](int i) { return controls_[static_cast<std::size_t>(i)].widget; };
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

void WindowWidget::connectUser(int index) {
  auto at = static_cast<std::size_t>(index);
  const ControlDef& def = *flat_[at].def;
  Control& control = controls_[at];
  auto refusedPutBack = [this, index](Refusal refusal) {
    if (refusal != Refusal::kNone) putBack(index);
  };
  switch (def.kind) {
    case ControlKind::kEntry: {
      auto* edit = static_cast<QLineEdit*>(control.widget);
      connect(edit, &QLineEdit::textEdited, this, [this, index, refusedPutBack](const QString& t) {
        controls_[static_cast<std::size_t>(index)].edited = true;
        refusedPutBack(core_->userType(index, t.toStdString()));
      });
      // Enter accepts the entry even unchanged (the tree's search box searches again); leaving
      // it accepts it only when it was typed into.
      connect(edit, &QLineEdit::returnPressed, this, [this, index] {
        controls_[static_cast<std::size_t>(index)].edited = false;
        core_->userAccept(index);
      });
      connect(edit, &QLineEdit::editingFinished, this, [this, index] {
        Control& c = controls_[static_cast<std::size_t>(index)];
        if (!c.edited) return;
        c.edited = false;
        core_->userAccept(index);
      });
      break;
    }
    case ControlKind::kCheck:
      connect(static_cast<QCheckBox*>(control.widget), &QCheckBox::clicked, this,
              [this, index, refusedPutBack](bool ticked) {
                refusedPutBack(core_->userCheck(index, ticked));
              });
      break;
    case ControlKind::kButton:
      connect(static_cast<QPushButton*>(control.widget), &QPushButton::clicked, this,
              [this, index] { core_->userAccept(index); });
      break;
    case ControlKind::kDropList: {
      auto* combo = static_cast<QComboBox*>(control.widget);
      bool bound = !def.list.empty();
      connect(combo, &QComboBox::activated, this,
              [this, index, combo, bound, refusedPutBack](int item) {
                if (item < 0) return;
                refusedPutBack(bound ? core_->userSelect(index, item + 1)
                                     : core_->userType(index, combo->itemText(item).toStdString()));
              });
      break;
    }
    case ControlKind::kList:
    case ControlKind::kTree: {
      control.view->onUserSelect = [this, index, refusedPutBack](int row) {
        refusedPutBack(core_->userSelect(index, row + 1));
      };
      control.view->onUserChoose = [this, index](int) { core_->userAccept(index); };
      auto mark = [this, index, refusedPutBack](int row) {
        refusedPutBack(core_->userMark(index, row + 1));
      };
      control.view->onUserMark = mark;
      control.rows->onMarkToggled = mark;
      control.view->onUserExpand = [this, index, refusedPutBack](int row, bool expanded) {
        refusedPutBack(core_->userExpand(index, row + 1, expanded));
      };
      break;
    }
    default:
      break;
  }
}

void WindowWidget::putBack(int index) {
  Control& control = controls_[static_cast<std::size_t>(index)];
  applyControl(index, control.shown, true);
}

void WindowWidget::applyControl(int index, ControlView view, bool first) {
  auto at = static_cast<std::size_t>(index);
  const ControlDef& def = *flat_[at].def;
  Control& c = controls_[at];
  const ControlView& was = c.shown;
  QString text = qs(view.text);
  if (def.kind == ControlKind::kTab) {
    int tab = c.sheet->indexOf(c.widget);
    if (first || view.visible != was.visible) c.sheet->setTabVisible(tab, view.visible);
    if (first || view.enabled != was.enabled) c.sheet->setTabEnabled(tab, view.enabled);
    if (first || view.text != was.text) c.sheet->setTabText(tab, text);
    c.shown = std::move(view);
    return;
  }
  QWidget* widget = c.widget;
  if (first || view.visible != was.visible) widget->setVisible(view.visible);
  if (first || view.enabled != was.enabled) widget->setEnabled(view.enabled);
  bool textChanged = first || view.text != was.text;
  bool valueChanged = first || view.value != was.value;
  bool rowsChanged = first || !sameRows(view.rows, was.rows);
  bool selectionChanged = first || rowsChanged || view.selected != was.selected;

  switch (def.kind) {
    case ControlKind::kPrompt:
      if (textChanged) static_cast<QLabel*>(widget)->setText(text);
      break;
    case ControlKind::kButton:
      if (textChanged) static_cast<QPushButton*>(widget)->setText(text);
      break;
    case ControlKind::kCheck: {
      auto* box = static_cast<QCheckBox*>(widget);
      if (textChanged) box->setText(text);
      if (valueChanged) box->setChecked(rtrim(view.value) == "1");
      break;
    }
    case ControlKind::kGroup:
      if (textChanged) static_cast<QGroupBox*>(widget)->setTitle(text);
      break;
    case ControlKind::kEntry: {
      auto* edit = static_cast<QLineEdit*>(widget);
      QString value = qs(rtrim(view.value));
      if (valueChanged && edit->text() != value) {
        edit->setText(value);
        edit->setCursorPosition(0);  // a value longer than the box shows from its start
      }
      break;
    }
    case ControlKind::kText:
      if (valueChanged) static_cast<QLabel*>(widget)->setText(qs(rtrim(view.value)));
      break;
    case ControlKind::kProgress:
      if (valueChanged) {
        int percent = std::atoi(std::string(rtrim(view.value)).c_str());
        static_cast<QProgressBar*>(widget)->setValue(std::clamp(percent, 0, 100));
      }
      break;
    case ControlKind::kDropList: {
      auto* combo = static_cast<QComboBox*>(widget);
      if (def.list.empty()) {
        if (valueChanged) {
          int found = -1;
          for (int i = 0; i < combo->count(); ++i) {
            if (sameName(combo->itemText(i).toStdString(), rtrim(view.value))) found = i;
          }
          combo->setCurrentIndex(found);
        }
        break;
      }
      if (rowsChanged) {
        combo->clear();
        int widest = 0;
        for (const auto& row : view.rows) {
          QString item = row.cells.empty() ? QString() : qs(rtrim(row.cells.front()));
          combo->addItem(item);
          widest = std::max(widest, combo->fontMetrics().horizontalAdvance(item));
        }
        combo->view()->setMinimumWidth(widest + pixelsOfChars(4));
      }
      if (selectionChanged) combo->setCurrentIndex(view.selected - 1);
      break;
    }
    case ControlKind::kList:
    case ControlKind::kTree:
      if (rowsChanged) c.rows->setRows(view.rows);
      if (def.kind == ControlKind::kTree && (rowsChanged || first)) c.view->showLevels();
      if (selectionChanged) {
        c.view->showSelected(view.selected - 1, first || view.selected != was.selected);
      }
      break;
    case ControlKind::kSheet:
    case ControlKind::kTab:
      break;
  }
  c.shown = std::move(view);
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
    applyControl(static_cast<int>(i), std::move(views[i]), first);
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
  // The suite's windows open centred on the screen.
  if (QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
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
