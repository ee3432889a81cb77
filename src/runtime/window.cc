/*
 * Connects a procedure's variables and lists to the window state kept in a WindowCore, whose mutex
 * guards that state. Names must be bound before open, which resolves them to one pointer per
 * control. From then on display copies variables and lists into the views, and waitEvent or
 * pollEvent take queued events, store what the user did through take, and return those the
 * procedure should see. Variables and list sources are called, and the Runtime is notified, only
 * while the core's mutex is not held.
 */
#include "runtime/window.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"

namespace tavo::rt {

namespace {

// Marks and tree levels the runtime keeps itself; the procedure never sees them.
bool takenByRuntime(EventKind kind) {
  return kind == EventKind::kMark || kind == EventKind::kTreeLevel;
}

}  // namespace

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

// When the window is not open the focus is only recorded; the transcript line and the notification
// need an open window.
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
    // Rows count from 1 and 0 means no selection, so a negative row clears it.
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
    // Only the view's text changes; its value and the bound variable stay as they are.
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
  // One slot per control, in the order of flat_, null until open fills it in.
  controlVariables_.assign(core_->flat_.size(), nullptr);
  controlLists_.assign(core_->flat_.size(), nullptr);
  // The largest number stands for "not copied yet", so a list whose version starts at 0 is still
  // copied by the first display.
  listVersions_.assign(core_->flat_.size(), ~0ull);
}

Window::~Window() {
  // A procedure left by an exception or an early return still closes its window, with response 0.
  if (isOpen()) close(0);
}

void Window::bind(const std::string& variable, Variable& value) {
  // Keys are upper-cased, so case does not matter. Only the address is kept: the variable must
  // live as long as the window uses it. Binding again after open does not change the pointer
  // already resolved.
  variables_[upper(variable)] = &value;
}

void Window::bindList(const std::string& list, ListSource& source) {
  lists_[upper(list)] = &source;
}

// All names are resolved first, so a missing binding throws before the window is marked open or
// announced.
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
  // Fills the views before the window is announced, so windowOpened finds values and rows in
  // place.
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
    // Events dropped unread must be counted as taken as well, or they would stay counted as
    // pending. The size has to be read before the clear: three waiting events count as three.
    WindowCore::eventsTaken(static_cast<long>(core_->events_.size()));
    core_->events_.clear();
    core_->changed();
  }
  Transcript::write("close " + core_->procedure() + " response " + std::to_string(response));
  Runtime::windowClosed(core_);
}

void Window::display() {
  // Values and rows are collected before the core's lock is taken, because a shared variable takes
  // its own lock and a long list takes time to copy.
  std::vector<std::pair<int, std::string>> values;
  std::vector<std::pair<int, std::vector<RowView>>> rows;
  for (std::size_t i = 0; i < controlVariables_.size(); ++i) {
    if (controlVariables_[i])
      values.emplace_back(static_cast<int>(i), controlVariables_[i]->shown());
    ListSource* source = controlLists_[i];
    // A list is copied only when its version has changed, so a source must change its version for
    // new rows, marks or levels to show.
    if (source && source->version() != listVersions_[i]) {
      listVersions_[i] = source->version();
      std::vector<RowView> snapshot(source->rowCount());
      std::size_t columns = core_->flat_[i].def->columns.size();
      // A list defined without columns still shows one cell a row, taken from column 0.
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
      // An equal value is no change, so the display before each wait notifies nobody when nothing
      // moved.
      if (view.value != value) {
        view.value = std::move(value);
        any = true;
      }
    }
    for (auto& [index, snapshot] : rows) {
      auto& view = core_->views_[static_cast<std::size_t>(index)];
      view.rows = std::move(snapshot);
      // A list that shrank pulls the selection to its last row: row 5 of a list now 3 long becomes
      // 3, and an emptied list gives 0.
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
      if (!controlVariables_[i] || !WindowCore::takesValue(core_->flat_[i].def->kind)) continue;
      // Copied under the lock and handed over after it. With typed_ cleared, the next display may
      // replace the entry by what the variable kept: "abcd" in a text of width 3 comes back as
      // "abc".
      taken.emplace_back(controlVariables_[i], core_->views_[i].value);
      core_->typed_[i] = false;
    }
  }
  // When two controls show the same variable, the later control's value wins.
  for (auto& [variable, value] : taken) variable->take(value);
}

Event Window::take(Event event) {
  // A negative index means the event belongs to no control; it must leave here, as the index is
  // used unchecked below.
  if (event.control < 0) return event;
  auto index = static_cast<std::size_t>(event.control);
  switch (event.kind) {
    case EventKind::kAccepted:
      // Row 0 is an acceptance without a row and leaves the selection alone.
      if (event.row > 0) {
        std::lock_guard lock(core_->mutex_);
        core_->views_[index].selected = event.row;
        core_->changed();
      }
      if (event.value && controlVariables_[index]) {
        controlVariables_[index]->take(*event.value);
        std::lock_guard lock(core_->mutex_);
        // The entry is now stored, so the next display may show it in the variable's own form:
        // "007" given to a ByteVariable comes back as "7".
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
        // The event counts rows from 1, the source from 0. Row 0 wraps to the largest size_t and
        // fails the range check, as does a row the list has lost since the event was queued.
        auto row = static_cast<std::size_t>(event.row - 1);
        if (row < source->rowCount()) source->setMarked(row, !source->marked(row));
      }
      break;
    case EventKind::kTreeLevel:
      if (ListSource* source = controlLists_[index]) {
        auto row = static_cast<std::size_t>(event.row - 1);
        if (row < source->rowCount()) {
          // The sign holds the state and the size the depth: 2 is an expanded row, -2 the same row
          // contracted. Taking the absolute value first makes a repeated event harmless. Depth 0
          // has no sign to change.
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
    // Repeated on each turn, so a mark or tree level handled below reaches the screen before the
    // next wait.
    display();
    Event event;
    {
      // Declared before the lock and so destroyed after it: the scope covers the whole wait and
      // ends once the mutex is free.
      IdleScope idle;
      std::unique_lock lock(core_->mutex_);
      // The condition also catches events queued before the wait began and ignores spurious wakes.
      core_->wake_.wait(lock, [&] { return !core_->events_.empty(); });
      event = std::move(core_->events_.front());
      core_->events_.pop_front();
    }
    // Counted as taken only now that the thread is busy again, so that a driver never sees the
    // run quiet between the two.
    WindowCore::eventsTaken(1);
    event = take(std::move(event));
    if (!takenByRuntime(event.kind)) return event;
  }
}

// For work that looks for events between its steps: it returns at once on an empty queue and,
// unlike waitEvent, neither redisplays nor counts the thread as idle. The procedure must call
// display itself to show progress.
std::optional<Event> Window::pollEvent() {
  for (;;) {
    Event event;
    {
      std::lock_guard lock(core_->mutex_);
      if (core_->events_.empty()) return std::nullopt;
      event = std::move(core_->events_.front());
      core_->events_.pop_front();
    }
    WindowCore::eventsTaken(1);
    event = take(std::move(event));
    if (!takenByRuntime(event.kind)) return event;
  }
}

void Window::post(Event event) {
  std::lock_guard lock(core_->mutex_);
  core_->queue(std::move(event));
}

// Only a request: the procedure receives it in turn, after the events already waiting, and decides
// whether to call close.
void Window::postClose() {
  Event e;
  e.kind = EventKind::kCloseWindow;
  post(std::move(e));
}

ControlRef Window::control(std::string_view name) {
  auto found = findControl(name);
  // For controls the procedure relies on; findControl is the way to ask for one that may be
  // absent.
  if (!found) throw std::logic_error(core_->def().name + ": no control " + std::string(name));
  return *found;
}

std::optional<ControlRef> Window::findControl(std::string_view name) {
  auto index = core_->find(name);
  if (!index) return std::nullopt;
  // The reference points back to this window and must not outlive it.
  return ControlRef(*this, *index);
}

std::vector<int> Window::controlsOfKind(ControlKind kind) const {
  std::vector<int> found;
  for (std::size_t i = 0; i < core_->flat_.size(); ++i) {
    if (core_->flat_[i].def->kind == kind) found.push_back(static_cast<int>(i));
  }
  return found;
}

// The member pointer lets one setter serve visible, enabled and required. Setting a flag to the
// value it has returns early, with no change recorded and no notification.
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
    // Hiding a hidden window does nothing, so the transcript gets one line per real change.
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
  // Must come before the lock below, since showWindow locks the same mutex. A hidden window thus
  // also gets its "shown" line.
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
  // A stored 0 means no size was set, and each side is chosen alone: a stored 400 by 0 gives 400
  // by the defined height.
  int width = core_->windowWidth_ ? core_->windowWidth_ : core_->def().width;
  int height = core_->windowHeight_ ? core_->windowHeight_ : core_->def().height;
  return {width, height};
}

}  // namespace tavo::rt
