#include "runtime/window.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"

namespace tavo::rt {

namespace {

bool takesValue(ControlKind kind) {
  return kind == ControlKind::kEntry || kind == ControlKind::kDropList ||
         kind == ControlKind::kCheck;
}

bool isListKind(const ControlDef& def) {
  return def.kind == ControlKind::kList || def.kind == ControlKind::kTree ||
         (def.kind == ControlKind::kDropList && !def.list.empty());
}

std::atomic<long> pendingEvents{0};

bool takenByRuntime(EventKind kind) {
  return kind == EventKind::kMark || kind == EventKind::kTreeLevel;
}

}  // namespace

long queuedEvents() {
  return pendingEvents.load();
}

std::string refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNone:
      return "";
    case Refusal::kHidden:
      return "hidden";
    case Refusal::kDisabled:
      return "disabled";
    case Refusal::kNotForThisControl:
      return "not for this control";
    case Refusal::kNoSuchRow:
      return "no such row";
    case Refusal::kNoSuchItem:
      return "no such item";
    case Refusal::kClosed:
      return "closed";
    case Refusal::kNotAlerted:
      return "not alerted";
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// WindowCore

WindowCore::WindowCore(const WindowDef& def, std::string procedure, int thread)
    : def_(def), procedure_(std::move(procedure)), thread_(thread), flat_(flatten(def)) {
  views_.resize(flat_.size());
  typed_.assign(flat_.size(), false);
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    views_[i].def = flat_[i].def;
    views_[i].parent = flat_[i].parent;
    views_[i].name = flat_[i].def->effectiveName();
    views_[i].text = flat_[i].def->text;
  }
  caption_ = def.caption;
}

std::string WindowCore::caption() const {
  std::lock_guard lock(mutex_);
  return caption_;
}

bool WindowCore::hidden() const {
  std::lock_guard lock(mutex_);
  return hidden_;
}

bool WindowCore::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool WindowCore::frontRequested() {
  std::lock_guard lock(mutex_);
  bool front = front_;
  front_ = false;
  return front;
}

ControlView WindowCore::control(int index) const {
  std::lock_guard lock(mutex_);
  return views_.at(static_cast<std::size_t>(index));
}

std::vector<ControlView> WindowCore::controls() const {
  std::lock_guard lock(mutex_);
  return views_;
}

bool WindowCore::visibleLocked(int index) const {
  for (int i = index; i >= 0; i = views_[static_cast<std::size_t>(i)].parent) {
    if (!views_[static_cast<std::size_t>(i)].visible) return false;
  }
  return true;
}

bool WindowCore::enabledLocked(int index) const {
  for (int i = index; i >= 0; i = views_[static_cast<std::size_t>(i)].parent) {
    if (!views_[static_cast<std::size_t>(i)].enabled) return false;
  }
  return true;
}

bool WindowCore::effectivelyVisible(int index) const {
  std::lock_guard lock(mutex_);
  return visibleLocked(index);
}

bool WindowCore::effectivelyEnabled(int index) const {
  std::lock_guard lock(mutex_);
  return enabledLocked(index);
}

int WindowCore::focus() const {
  std::lock_guard lock(mutex_);
  return focus_;
}

unsigned long long WindowCore::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

std::optional<int> WindowCore::find(std::string_view nameOrText) const {
  std::lock_guard lock(mutex_);
  bool byName = !nameOrText.empty() && nameOrText.front() == '?';
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const auto& v = views_[i];
    if (byName) {
      if (sameName(v.name, nameOrText)) return static_cast<int>(i);
    } else if (!v.text.empty() && sameName(withoutAccessMark(v.text), nameOrText)) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

void WindowCore::queue(Event event) {
  pendingEvents.fetch_add(1);
  events_.push_back(std::move(event));
  wake_.notify_all();
}

void WindowCore::leaveTypedEntries(int except) {
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    if (!typed_[i] || static_cast<int>(i) == except) continue;
    typed_[i] = false;
    Event e;
    e.kind = EventKind::kAccepted;
    e.control = static_cast<int>(i);
    e.value = views_[i].value;
    queue(std::move(e));
  }
}

Refusal WindowCore::checkTakes(int control) const {
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  if (control < 0 || static_cast<std::size_t>(control) >= views_.size()) {
    return Refusal::kNotForThisControl;
  }
  if (!visibleLocked(control)) return Refusal::kHidden;
  if (!enabledLocked(control)) return Refusal::kDisabled;
  return Refusal::kNone;
}

void WindowCore::changed() {
  ++revision_;
}

Refusal WindowCore::userType(int control, std::string_view text) {
  std::shared_ptr<WindowCore> self;
  {
    std::lock_guard lock(mutex_);
    if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
    auto& view = views_[static_cast<std::size_t>(control)];
    const ControlDef& def = *view.def;
    if (def.kind == ControlKind::kEntry) {
      view.value = std::string(text);
      typed_[static_cast<std::size_t>(control)] = true;
      changed();
      return Refusal::kNone;
    }
    if (def.kind != ControlKind::kDropList) return Refusal::kNotForThisControl;
    // Choosing in a drop list accepts it at once.
    if (!def.list.empty()) {
      for (std::size_t r = 0; r < view.rows.size(); ++r) {
        if (!view.rows[r].cells.empty() && sameName(view.rows[r].cells[0], text)) {
          leaveTypedEntries(control);
          Event e;
          e.kind = EventKind::kAccepted;
          e.control = control;
          e.row = static_cast<int>(r) + 1;
          queue(std::move(e));
          return Refusal::kNone;
        }
      }
      return Refusal::kNoSuchItem;
    }
    for (const auto& item : def.items) {
      if (sameName(item, text)) {
        leaveTypedEntries(control);
        view.value = item;
        changed();
        Event e;
        e.kind = EventKind::kAccepted;
        e.control = control;
        e.value = item;
        queue(std::move(e));
        return Refusal::kNone;
      }
    }
    return Refusal::kNoSuchItem;
  }
}

Refusal WindowCore::userAccept(int control) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  switch (view.def->kind) {
    case ControlKind::kPrompt:
    case ControlKind::kText:
    case ControlKind::kGroup:
    case ControlKind::kSheet:
    case ControlKind::kTab:
    case ControlKind::kProgress:
      return Refusal::kNotForThisControl;
    default:
      break;
  }
  leaveTypedEntries(control);
  typed_[static_cast<std::size_t>(control)] = false;
  Event e;
  e.kind = EventKind::kAccepted;
  e.control = control;
  if (takesValue(view.def->kind) && view.def->list.empty()) e.value = view.value;
  if (isListKind(*view.def)) e.row = view.selected;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userCheck(int control, bool ticked) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kCheck) return Refusal::kNotForThisControl;
  leaveTypedEntries(control);
  view.value = ticked ? "1" : "0";
  changed();
  Event e;
  e.kind = EventKind::kAccepted;
  e.control = control;
  e.value = view.value;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userSelect(int control, int row) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (!isListKind(*view.def)) return Refusal::kNotForThisControl;
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.control = control;
  e.row = row;
  // A drop list's choice is its acceptance; a list's or tree's is a new selection, shown at once
  // so that an acceptance queued right behind it (a double click) carries the new row.
  if (view.def->kind == ControlKind::kDropList) {
    e.kind = EventKind::kAccepted;
  } else {
    e.kind = EventKind::kNewSelection;
    view.selected = row;
    changed();
  }
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userMark(int control, int row) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kList || !view.def->marks) {
    return Refusal::kNotForThisControl;
  }
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.kind = EventKind::kMark;
  e.control = control;
  e.row = row;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userExpand(int control, int row, bool expanded) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kTree) return Refusal::kNotForThisControl;
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.kind = EventKind::kTreeLevel;
  e.control = control;
  e.row = row;
  e.expanded = expanded;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userKey(Key key) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  if (!alerted_.count(key)) return Refusal::kNotAlerted;
  leaveTypedEntries(-1);
  Event e;
  e.kind = EventKind::kAlertKey;
  e.key = key;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userClose() {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  leaveTypedEntries(-1);
  Event e;
  e.kind = EventKind::kCloseWindow;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userResize(int width, int height) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  windowWidth_ = width;
  windowHeight_ = height;
  Event e;
  e.kind = EventKind::kResized;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::postNumbered(int number) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  Event e;
  e.kind = EventKind::kPosted;
  e.number = number;
  queue(std::move(e));
  return Refusal::kNone;
}

// ---------------------------------------------------------------------------------------------
// ControlRef

void ControlRef::hide() {
  window_->setFlag(index_, &ControlView::visible, false);
}
void ControlRef::unhide() {
  window_->setFlag(index_, &ControlView::visible, true);
}
void ControlRef::enable() {
  window_->setFlag(index_, &ControlView::enabled, true);
}
void ControlRef::disable() {
  window_->setFlag(index_, &ControlView::enabled, false);
}
void ControlRef::setRequired(bool required) {
  window_->setFlag(index_, &ControlView::required, required);
}

bool ControlRef::visible() const {
  return window_->core_->control(index_).visible;
}
bool ControlRef::enabled() const {
  return window_->core_->control(index_).enabled;
}
bool ControlRef::required() const {
  return window_->core_->control(index_).required;
}

void ControlRef::focus() {
  auto& core = *window_->core_;
  {
    std::lock_guard lock(core.mutex_);
    core.focus_ = index_;
    core.changed();
  }
  if (window_->isOpen()) {
    Transcript::write("focus " + core.procedure() + " " + name());
    Runtime::windowChanged(window_->core_);
  }
}

void ControlRef::selectRow(int row) {
  auto& core = *window_->core_;
  {
    std::lock_guard lock(core.mutex_);
    core.views_[static_cast<std::size_t>(index_)].selected = row < 0 ? 0 : row;
    core.changed();
  }
  Runtime::windowChanged(window_->core_);
}

int ControlRef::selectedRow() const {
  return window_->core_->control(index_).selected;
}

void ControlRef::setText(std::string text) {
  auto& core = *window_->core_;
  {
    std::lock_guard lock(core.mutex_);
    core.views_[static_cast<std::size_t>(index_)].text = std::move(text);
    core.changed();
  }
  Runtime::windowChanged(window_->core_);
}

void ControlRef::resize(int width, int height) {
  auto& core = *window_->core_;
  {
    std::lock_guard lock(core.mutex_);
    auto& view = core.views_[static_cast<std::size_t>(index_)];
    view.width = width;
    view.height = height;
    core.changed();
  }
  Runtime::windowChanged(window_->core_);
}

const std::string& ControlRef::name() const {
  return window_->core_->views_[static_cast<std::size_t>(index_)].name;
}

// ---------------------------------------------------------------------------------------------
// Window

Window::Window(const WindowDef& def, std::string procedure)
    : core_(std::make_shared<WindowCore>(def, std::move(procedure), currentThreadNumber())) {
  controlVariables_.assign(core_->flat_.size(), nullptr);
  controlLists_.assign(core_->flat_.size(), nullptr);
  listVersions_.assign(core_->flat_.size(), ~0ull);
}

Window::~Window() {
  if (isOpen()) close(0);
}

void Window::bind(const std::string& variable, Variable& value) {
  variables_[upper(variable)] = &value;
}

void Window::bindList(const std::string& list, ListSource& source) {
  lists_[upper(list)] = &source;
}

void Window::open() {
  for (std::size_t i = 0; i < core_->flat_.size(); ++i) {
    const ControlDef& def = *core_->flat_[i].def;
    if (!def.variable.empty()) {
      auto found = variables_.find(upper(def.variable));
      if (found == variables_.end()) {
        throw std::logic_error(core_->def().name + ": nothing bound to " + def.variable);
      }
      controlVariables_[i] = found->second;
    }
    if (!def.list.empty()) {
      auto found = lists_.find(upper(def.list));
      if (found == lists_.end()) {
        throw std::logic_error(core_->def().name + ": no list bound as " + def.list);
      }
      controlLists_[i] = found->second;
    }
  }
  opened_ = true;
  display();
  Transcript::write("open " + core_->procedure() + " " + quoted(core_->caption()));
  Runtime::windowOpened(core_);
}

void Window::close(int response) {
  if (!isOpen()) return;
  closedByProcedure_ = true;
  {
    std::lock_guard lock(core_->mutex_);
    core_->closed_ = true;
    pendingEvents.fetch_sub(static_cast<long>(core_->events_.size()));
    core_->events_.clear();
    core_->changed();
  }
  Transcript::write("close " + core_->procedure() + " response " + std::to_string(response));
  Runtime::windowClosed(core_);
}

void Window::display() {
  std::vector<std::pair<int, std::string>> values;
  std::vector<std::pair<int, std::vector<RowView>>> rows;
  for (std::size_t i = 0; i < controlVariables_.size(); ++i) {
    if (controlVariables_[i])
      values.emplace_back(static_cast<int>(i), controlVariables_[i]->shown());
    ListSource* source = controlLists_[i];
    if (source && source->version() != listVersions_[i]) {
      listVersions_[i] = source->version();
      std::vector<RowView> snapshot(source->rowCount());
      std::size_t columns = core_->flat_[i].def->columns.size();
      if (columns == 0) columns = 1;
      for (std::size_t r = 0; r < snapshot.size(); ++r) {
        auto& row = snapshot[r];
        for (std::size_t c = 0; c < columns; ++c) row.cells.push_back(source->cell(r, c));
        row.marked = source->marked(r);
        row.level = source->level(r);
        row.colours = source->colours(r);
      }
      rows.emplace_back(static_cast<int>(i), std::move(snapshot));
    }
  }
  bool any = false;
  {
    std::lock_guard lock(core_->mutex_);
    for (auto& [index, value] : values) {
      auto& view = core_->views_[static_cast<std::size_t>(index)];
      // What the user typed and has not left yet stays on screen.
      if (core_->typed_[static_cast<std::size_t>(index)]) continue;
      if (view.value != value) {
        view.value = std::move(value);
        any = true;
      }
    }
    for (auto& [index, snapshot] : rows) {
      auto& view = core_->views_[static_cast<std::size_t>(index)];
      view.rows = std::move(snapshot);
      if (static_cast<std::size_t>(view.selected) > view.rows.size()) {
        view.selected = static_cast<int>(view.rows.size());
      }
      any = true;
    }
    if (any) core_->changed();
  }
  if (any && opened_) Runtime::windowChanged(core_);
}

void Window::update() {
  std::vector<std::pair<Variable*, std::string>> taken;
  {
    std::lock_guard lock(core_->mutex_);
    for (std::size_t i = 0; i < controlVariables_.size(); ++i) {
      if (!controlVariables_[i] || !takesValue(core_->flat_[i].def->kind)) continue;
      taken.emplace_back(controlVariables_[i], core_->views_[i].value);
      core_->typed_[i] = false;
    }
  }
  for (auto& [variable, value] : taken) variable->take(value);
}

Event Window::take(Event event) {
  if (event.control < 0) return event;
  auto index = static_cast<std::size_t>(event.control);
  switch (event.kind) {
    case EventKind::kAccepted:
      if (event.row > 0) {
        std::lock_guard lock(core_->mutex_);
        core_->views_[index].selected = event.row;
        core_->changed();
      }
      if (event.value && controlVariables_[index]) {
        controlVariables_[index]->take(*event.value);
        std::lock_guard lock(core_->mutex_);
        core_->typed_[index] = false;
      }
      break;
    case EventKind::kNewSelection: {
      std::lock_guard lock(core_->mutex_);
      core_->views_[index].selected = event.row;
      core_->changed();
      break;
    }
    case EventKind::kMark:
      if (ListSource* source = controlLists_[index]) {
        auto row = static_cast<std::size_t>(event.row - 1);
        if (row < source->rowCount()) source->setMarked(row, !source->marked(row));
      }
      break;
    case EventKind::kTreeLevel:
      if (ListSource* source = controlLists_[index]) {
        auto row = static_cast<std::size_t>(event.row - 1);
        if (row < source->rowCount()) {
          int depth = std::abs(source->level(row));
          source->setLevel(row, event.expanded ? depth : -depth);
        }
      }
      break;
    default:
      break;
  }
  return event;
}

Event Window::waitEvent() {
  for (;;) {
    display();
    Event event;
    {
      IdleScope idle;
      std::unique_lock lock(core_->mutex_);
      core_->wake_.wait(lock, [&] { return !core_->events_.empty(); });
      event = std::move(core_->events_.front());
      core_->events_.pop_front();
    }
    // Counted as taken only now that the thread is busy again, so that a driver never sees the
    // run quiet between the two.
    pendingEvents.fetch_sub(1);
    event = take(std::move(event));
    if (!takenByRuntime(event.kind)) return event;
  }
}

std::optional<Event> Window::pollEvent() {
  for (;;) {
    Event event;
    {
      std::lock_guard lock(core_->mutex_);
      if (core_->events_.empty()) return std::nullopt;
      event = std::move(core_->events_.front());
      core_->events_.pop_front();
    }
    pendingEvents.fetch_sub(1);
    event = take(std::move(event));
    if (!takenByRuntime(event.kind)) return event;
  }
}

void Window::post(Event event) {
  std::lock_guard lock(core_->mutex_);
  core_->queue(std::move(event));
}

void Window::postClose() {
  Event e;
  e.kind = EventKind::kCloseWindow;
  post(std::move(e));
}

ControlRef Window::control(std::string_view name) {
  auto found = findControl(name);
  if (!found) throw std::logic_error(core_->def().name + ": no control " + std::string(name));
  return *found;
}

std::optional<ControlRef> Window::findControl(std::string_view name) {
  auto index = core_->find(name);
  if (!index) return std::nullopt;
  return ControlRef(*this, *index);
}

std::vector<int> Window::controlsOfKind(ControlKind kind) const {
  std::vector<int> found;
  for (std::size_t i = 0; i < core_->flat_.size(); ++i) {
    if (core_->flat_[i].def->kind == kind) found.push_back(static_cast<int>(i));
  }
  return found;
}

void Window::setFlag(int index, bool ControlView::*flag, bool value) {
  {
    std::lock_guard lock(core_->mutex_);
    auto& view = core_->views_.at(static_cast<std::size_t>(index));
    if (view.*flag == value) return;
    view.*flag = value;
    core_->changed();
  }
  if (opened_) Runtime::windowChanged(core_);
}

void Window::setCaption(std::string caption) {
  {
    std::lock_guard lock(core_->mutex_);
    core_->caption_ = std::move(caption);
    core_->changed();
  }
  if (opened_) Runtime::windowChanged(core_);
}

void Window::notice(std::string text) {
  Runtime::notice({core_->procedure(), core_->caption(), std::move(text)});
}

void Window::hideWindow() {
  {
    std::lock_guard lock(core_->mutex_);
    if (core_->hidden_) return;
    core_->hidden_ = true;
    core_->changed();
  }
  Transcript::write("window " + core_->procedure() + " hidden");
  Runtime::windowChanged(core_);
}

void Window::showWindow() {
  {
    std::lock_guard lock(core_->mutex_);
    if (!core_->hidden_) return;
    core_->hidden_ = false;
    core_->changed();
  }
  Transcript::write("window " + core_->procedure() + " shown");
  Runtime::windowChanged(core_);
}

void Window::bringToFront() {
  showWindow();
  {
    std::lock_guard lock(core_->mutex_);
    core_->front_ = true;
    core_->changed();
  }
  Runtime::windowChanged(core_);
}

void Window::alert(Key key) {
  std::lock_guard lock(core_->mutex_);
  core_->alerted_.insert(key);
}

std::pair<int, int> Window::size() const {
  std::lock_guard lock(core_->mutex_);
  int width = core_->windowWidth_ ? core_->windowWidth_ : core_->def().width;
  int height = core_->windowHeight_ ? core_->windowHeight_ : core_->def().height;
  return {width, height};
}

}  // namespace tavo::rt
