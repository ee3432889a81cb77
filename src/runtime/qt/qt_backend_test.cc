/*
 * Drives the window backend end to end: a procedure on its own thread opens a window with many
 * kinds of control, and the test, on the GUI thread, works the real widgets and checks what
 * reaches either side. Because the test's thread is the one that shows windows, it waits for them
 * by pumping events. While the window is open, the test reaches the procedure's variables and
 * lists through tasks queued to its thread, and settle() brings both sides level before results
 * are compared. The fixture takes the window down before its backend goes.
 */
#include "runtime/qt/qt_backend.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <deque>
#include <future>
#include <map>
#include <thread>

#include "platform/suite_path.h"
#include "runtime/ordered_list.h"
#include "runtime/qt/activity_list.h"
#include "runtime/qt/layout_check.h"
#include "runtime/qt/qt_application.h"
#include "runtime/qt/rows_model.h"
#include "runtime/qt/rows_view.h"
#include "runtime/qt/screenshots.h"
#include "runtime/qt/test_application.h"
#include "runtime/qt/window_widget.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"
#include "runtime/window.h"
#include "tests/support/temp_folder.h"

namespace tavo::rt::qt {
namespace {

// Pumps the GUI thread's events until `done` holds; false after `milliseconds`.
template <class Condition>
bool pumpUntil(Condition done, int milliseconds = 5000) {
  // The condition is tested before the clock, so one that already holds succeeds at once. Events
  // are handled between tests because posted window work runs on this thread; a plain wait would
  // never see it done.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One row type serves the three lists. ROWS shows name, other and mark, INDEX just the name, and
// NODES the name at a depth given by level, whose sign turns negative while the row is contracted:
// a root goes from 1 to -1.
struct Row {
  std::string name;
  std::string other;
  bool mark = false;
  int level = 1;
};

// Built once and kept for the whole run, so the reference stays good. A control with a variable or
// list is looked up by that name with a question mark in front: LOC:NAME becomes ?LOC:NAME.
const WindowDef& everyKind() {
  static const WindowDef def = {
      "test$every",
      "Todas las clases",
      300,
      260,
      "MS Sans Serif",
      {
          prompt("Nombre :"),
          entry("LOC:NAME", 30).tipped("Nombre del cliente"),
          button("?Lookup", "..."),
          prompt("Tipo :"),
          dropList("LOC:KIND", {"Automatica", "Manual"}, 15),
          text("LOC:NOTE", 40),
          check("LOC:FLAG", "Marca"),
          group("Fechas", {prompt("Inicial :"), dateEntry("LOC:DATE")}).named("?Group"),
          sheet("?Sheet",
                {tab("?Tab1", "Uno",
                     {dropListOf("INDEX", {{"", 30}}).named("?Index"), progress("LOC:PCT")}),
                 tab("?Tab2", "Dos", {check("LOC:OTHER", "Otra marca")})}),
          list("ROWS", {{"Nombre", 10}, {"Otra", 10}}).withMarks(),
          tree("NODES", {{"", 30}}).named("?Tree").withCursor("mano.cur").withFont("Arial"),
          button("?Up", "").withIcon("subir1.ico"),
          button("?Go", "&Ir"),
      }};
  return def;
}

// The window procedure of `everyKind` on a thread of its own. The test plays the user through
// the real widgets; `run` does work on the procedure's thread between its events.
class Procedure {
 public:
  // Returns once the procedure has opened its window. The GUI thread is blocked meanwhile, which
  // works because the backend's windowOpened only posts its work; the widget appears later, when
  // the test pumps events.
  Procedure() {
    thread_ = std::thread([this] { body(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return core_ != nullptr; });
  }
  ~Procedure() {
    // A procedure still running is asked to close first, or join() would wait for a loop that does
    // not end.
    if (!ended_) core_->userClose();
    thread_.join();
  }

  const std::shared_ptr<WindowCore>& core() const { return core_; }
  int at(const char* name) const { return *core_->find(name); }

  // Runs `work` on the procedure's thread; the future is ready when it has run.
  std::future<void> run(std::function<void(Procedure&, Window&)> work) {
    // The task reads window_ when it runs, on the procedure's thread, inside the loop that the
    // window outlives. What the work captures by reference must last until the future is ready.
    std::packaged_task<void()> task([this, work = std::move(work)] { work(*this, *window_); });
    auto done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    // Wakes waitEvent. Tasks queued close together may all run on the first wake-up; the later
    // ones then find the queue empty.
    core_->postNumbered(kRunTasks);
    return done;
  }

  // The events the procedure was handed, oldest first.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool closed() const { return ended_; }

  // The window's variables and lists: the procedure's thread's, read by the test only through
  // `run` or once the procedure ended.
  TextVariable name{30};
  TextVariable kind{15};
  TextVariable note{40};
  ByteVariable flag;
  ByteVariable other;
  DateVariable date;
  SharedIntVariable percent;
  OrderedList<Row> rows;
  OrderedList<Row> nodes;
  OrderedList<Row> index;

 private:
  // Tells the wake-ups of run() from other posted events, so they stay out of events_.
  static constexpr int kRunTasks = 4242;

  void body() {
    // The adapters are declared before the window and so outlive it; they go when body() returns,
    // after the window is destroyed.
    ListAdapter<Row> rowsView(
        rows, {[](const Row& r) { return r.name; }, [](const Row& r) { return r.other; }});
    rowsView.withMark([](const Row& r) { return r.mark; }, [](Row& r, bool m) { r.mark = m; });
    ListAdapter<Row> nodesView(nodes, {[](const Row& r) { return r.name; }});
    nodesView.withLevel([](const Row& r) { return r.level; },
                        [](Row& r, int level) { r.level = level; });
    ListAdapter<Row> indexView(index, {[](const Row& r) { return r.name; }});
    rows.append({"uno", "primero"});
    rows.append({"dos", "segundo"});
    // Levels 1, 2, 3, 1 make two roots, the first with a child and a grandchild.
    nodes.append({"Raíz", "", false, 1});
    nodes.append({"Rama", "", false, 2});
    nodes.append({"Hoja", "", false, 3});
    nodes.append({"Otra raíz", "", false, 1});
    index.append({"Hoja", ""});
    index.append({"Raíz", ""});
    name.set("Ana");
    note.set("Una nota que se lee entera");
    percent.set(40);

    Window window(everyKind(), "Test:Every");
    window.bind("LOC:NAME", name);
    window.bind("LOC:KIND", kind);
    window.bind("LOC:NOTE", note);
    window.bind("LOC:FLAG", flag);
    window.bind("LOC:OTHER", other);
    window.bind("LOC:DATE", date);
    window.bind("LOC:PCT", percent);
    window.bindList("ROWS", rowsView);
    window.bindList("NODES", nodesView);
    window.bindList("INDEX", indexView);
    window.alert(Key::kAltF11);
    window.open();
    {
      // Published after open(), so the constructor does not hand the test a core whose window is
      // not open yet.
      std::lock_guard lock(mutex_);
      window_ = &window;
      core_ = window.core();
    }
    changed_.notify_all();
    for (;;) {
      Event event = window.waitEvent();
      if (event.kind == EventKind::kPosted && event.number == kRunTasks) {
        std::deque<std::packaged_task<void()>> tasks;
        {
          // Taken out in one go and run without the lock: a task may sit in a message box for
          // long, and meanwhile run() and events() still need the mutex.
          std::lock_guard lock(mutex_);
          tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
      }
      if (event.kind == EventKind::kCloseWindow) break;
    }
    window.close(2);
    // Set last, so closed() turns true after the window has been closed.
    ended_ = true;
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<WindowCore> core_;
  Window* window_ = nullptr;
  std::deque<std::packaged_task<void()>> tasks_;
  std::vector<Event> events_;
  std::atomic<bool> ended_{false};
};

// Gives each test a fresh backend, installed as the runtime's, and a procedure once open() is
// called. The backend is built on the test's thread, which thereby becomes its GUI thread.
class QtBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureTestApplication();
    useSpanish(*qApp);
  }

  QtBackendTest() { Runtime::setBackend(&backend); }
  // The order matters: a visible dialog is rejected so that its procedure gets back to its event
  // loop, then the window is asked to close, and its end is pumped for before the reset joins the
  // thread. The widgets then go while the backend is still there to remove them.
  ~QtBackendTest() override {
    if (procedure) {
      // A test that failed half-way may leave a dialog up, its procedure waiting for it.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
          dialog->reject();
      }
      procedure->core()->userClose();
      pumpUntil([&] { return procedure->closed(); });
    }
    procedure.reset();
    pumpUntil([&] { return backend.windows().empty(); });
    // Widgets given to deleteLater are deleted here; processEvents alone does not deliver deferred
    // deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Runtime::setBackend(nullptr);
  }

  // The core exists as soon as the procedure is made, but its widget is built by posted work, so
  // it is pumped for.
  WindowWidget& open() {
    procedure = std::make_unique<Procedure>();
    EXPECT_TRUE(pumpUntil([&] { return backend.windowOf(procedure->core().get()) != nullptr; }));
    return *backend.windowOf(procedure->core().get());
  }
  template <class W>
  W* widget(const char* name) {
    return dynamic_cast<W*>(window().controlWidget(procedure->at(name)));
  }
  WindowWidget& window() { return *backend.windowOf(procedure->core().get()); }
  // Pumps events until the procedure has taken every queued event and the window shows it.
  void settle() {
    // The empty task goes behind the events already queued, so once it has run they have been
    // taken. afterCommand() then refreshes the window at once, without waiting for the paced
    // repaint.
    auto done = procedure->run([](Procedure&, Window&) {});
    EXPECT_TRUE(pumpUntil(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    backend.afterCommand();
  }
  std::vector<EventKind> kinds() {
    std::vector<EventKind> out;
    for (const Event& e : procedure->events()) out.push_back(e.kind);
    return out;
  }

  QtBackend backend;
  std::unique_ptr<Procedure> procedure;
};

// Goes through the tabs one by one, since the layout check skips controls that are not visible and
// a single pass would miss the other page.
TEST_F(QtBackendTest, AWindowFromADefinitionShowsEveryControlWholeAndApart) {
  WindowWidget& shown = open();
  EXPECT_EQ(shown.windowTitle(), "Todas las clases");
  auto flat = flatten(everyKind());
  auto* sheet = widget<QTabWidget>("?Sheet");
  ASSERT_TRUE(sheet);
  for (int tab = 0; tab < sheet->count(); ++tab) {
    sheet->setCurrentIndex(tab);
    for (std::size_t i = 0; i < flat.size(); ++i) {
      // Positions in the flattened definition are the control numbers, so the same index finds the
      // definition and the widget.
      QWidget* control = shown.controlWidget(static_cast<int>(i));
      ASSERT_TRUE(control) << flat[i].def->effectiveName();
      // A tab's page and what it holds show only while the tab is chosen.
      int page = flat[i].def->kind == ControlKind::kTab ? static_cast<int>(i) : flat[i].parent;
      bool onOtherTab = page >= 0 &&
                        flat[static_cast<std::size_t>(page)].def->kind == ControlKind::kTab &&
                        shown.controlWidget(page) != sheet->currentWidget();
      if (!onOtherTab) {
        EXPECT_TRUE(control->isVisibleTo(&shown)) << flat[i].def->effectiveName();
      }
    }
    EXPECT_EQ(layoutProblems(shown), std::vector<std::string>{});
  }
  EXPECT_EQ(widget<QLineEdit>("?LOC:NAME")->text(), "Ana");
  EXPECT_EQ(widget<QLineEdit>("?LOC:NAME")->toolTip(), "Nombre del cliente");
  EXPECT_EQ(widget<QLabel>("?LOC:NOTE")->text(), "Una nota que se lee entera");
  EXPECT_EQ(widget<QProgressBar>("?LOC:PCT")->value(), 40);
  EXPECT_EQ(widget<QComboBox>("?Index")->count(), 2);
  EXPECT_EQ(widget<QPushButton>("?Go")->text(), "&Ir");
  EXPECT_FALSE(widget<QPushButton>("?Up")->icon().isNull());  // the suite's icon file is absent
  auto* tree = widget<RowsView>("?Tree");
  EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(tree->model()->rowCount(), 2);  // the two roots
  auto* list = widget<RowsView>("?ROWS");
  EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Otra");
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "segundo");
}

TEST_F(QtBackendTest, TheLayoutCheckSeesACutOrOverlappingControl) {
  WindowWidget& shown = open();
  auto* go = widget<QPushButton>("?Go");
  auto* up = widget<QPushButton>("?Up");
  // The check asks for the text's width plus 8, so 6 is too narrow whatever the font.
  go->setFixedWidth(6);
  up->move(go->pos());
  // A field narrower than the value it opens with, and a text outside the window.
  auto* name = widget<QLineEdit>("?LOC:NAME");
  name->setText("C:\\SUITE\\ZulDat\\Archivos.mdl");
  name->setFixedWidth(60);
  auto* note = widget<QLabel>("?LOC:NOTE");
  // move() takes the parent's coordinates, hence the mapping. With 10 pixels left to the window's
  // right edge, a wider label sticks out.
  note->move(note->parentWidget()->mapFrom(&shown, QPoint(shown.width() - 10, 0)));
  auto problems = layoutProblems(shown);
  auto says = [&](const std::string& text) {
    return std::find(problems.begin(), problems.end(), text) != problems.end();
  };
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
    return p.rfind("?Go queda cortado", 0) == 0;
  }));
  // Which of the two is named first depends on the order in which the controls are found.
  EXPECT_TRUE(says("?Up se superpone con ?Go") || says("?Go se superpone con ?Up"));
  EXPECT_TRUE(says("?LOC:NOTE sale de la ventana"));
  auto cut = [](const std::vector<std::string>& found) {
    return std::any_of(found.begin(), found.end(), [](const std::string& p) {
      return p.rfind("?LOC:NAME no muestra entero su valor: ", 0) == 0;
    });
  };
  EXPECT_TRUE(cut(problems));
  // Once the user has typed, a long value scrolls in its box as it may.
  EXPECT_FALSE(cut(layoutProblems(shown, false)));
}

TEST_F(QtBackendTest, WhatTheUserDoesReachesTheProcedureAsTheScriptsActionsDo) {
  open();
  auto* name = widget<QLineEdit>("?LOC:NAME");
  name->setFocus();
  // Puts the cursor at the end without selecting, so the typed s turns Ana into Anas and does not
  // replace it.
  name->end(false);
  QTest::keyClicks(name, "s");
  QTest::keyClick(name, Qt::Key_Return);
  auto* box = widget<QCheckBox>("?LOC:FLAG");
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  // Emits the signal of a user's choice directly; entry 1, counted from 0, is Manual.
  widget<QComboBox>("?LOC:KIND")->activated(1);
  QTest::mouseClick(widget<QPushButton>("?Go"), Qt::LeftButton);
  settle();
  auto events = procedure->events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].control, procedure->at("?LOC:NAME"));
  EXPECT_EQ(events[1].control, procedure->at("?LOC:FLAG"));
  EXPECT_EQ(events[2].control, procedure->at("?LOC:KIND"));
  EXPECT_EQ(events[3].control, procedure->at("?Go"));
  std::string taken;
  int flag = 0;
  // The variables belong to the procedure's thread, so they are read there, and wait() keeps the
  // locals captured by reference alive. The task needs nothing from the GUI thread, which is
  // blocked meanwhile.
  procedure
      ->run([&](Procedure& p, Window&) {
        taken = p.name.get() + "/" + p.kind.get();
        flag = p.flag.get();
      })
      .wait();
  EXPECT_EQ(taken, "Anas/Manual");
  EXPECT_EQ(flag, 1);
}

TEST_F(QtBackendTest, AHiddenControlRefusesTheClick) {
  open();
  procedure->run([](Procedure&, Window& w) { w.control("?Go").hide(); });
  auto* go = widget<QPushButton>("?Go");
  ASSERT_TRUE(pumpUntil([&] { return !go->isVisibleTo(&window()); }));
  go->click();  // as a click that raced the hiding would
  settle();
  EXPECT_TRUE(procedure->events().empty());

  procedure->run([](Procedure&, Window& w) { w.control("?Go").unhide(); });
  ASSERT_TRUE(pumpUntil([&] { return go->isVisibleTo(&window()); }));
  go->click();
  settle();
  // One event and no more: the earlier, refused click was not kept for later.
  EXPECT_EQ(kinds(), std::vector<EventKind>{EventKind::kAccepted});
}

TEST_F(QtBackendTest, MarksAndTreeContractionReachTheList) {
  open();
  auto* list = widget<RowsView>("?ROWS");
  auto* rows = static_cast<RowsModel*>(list->model());
  // The second row chosen, a click on its mark, then the space bar on it.
  QRect cell = list->visualRect(rows->indexOf(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  // The mark's centre is worked out from the style: with a margin of 2 and an indicator of 16, it
  // would lie 2 + 1 + 8 = 11 pixels from the cell's left.
  int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  QPoint mark(
      cell.left() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 + indicator / 2,
      cell.center().y());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark);
  settle();
  EXPECT_EQ(rows->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  bool marked = false;
  // The list counts from 1 and the model from 0, so row 2 here is index 1 there.
  procedure->run([&](Procedure& p, Window&) { marked = p.rows.get(2)->mark; }).wait();
  EXPECT_TRUE(marked);
  QTest::keyClick(list, Qt::Key_Space);
  settle();
  EXPECT_EQ(rows->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  auto* tree = widget<RowsView>("?Tree");
  auto* nodes = static_cast<RowsModel*>(tree->model());
  tree->setFocus();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualRect(nodes->indexOf(0)).center());
  QTest::keyClick(tree, Qt::Key_Left);  // contracts the root
  settle();
  int level = 0;
  procedure->run([&](Procedure& p, Window&) { level = p.nodes.get(1)->level; }).wait();
  EXPECT_EQ(level, -1);
  EXPECT_FALSE(tree->isExpanded(nodes->indexOf(0)));
  QTest::keyClick(tree, Qt::Key_Right);
  settle();
  procedure->run([&](Procedure& p, Window&) { level = p.nodes.get(1)->level; }).wait();
  EXPECT_EQ(level, 1);
  EXPECT_TRUE(tree->isExpanded(nodes->indexOf(0)));
  // Marks and levels are the runtime's: the procedure was handed only the selection.
  EXPECT_EQ(kinds(), std::vector<EventKind>({EventKind::kNewSelection, EventKind::kNewSelection}));
  int selected = 0;
  procedure->run([&](Procedure&, Window& w) { selected = w.control("?Tree").selectedRow(); })
      .wait();
  EXPECT_EQ(selected, 1);
}

TEST_F(QtBackendTest, ARedisplayStormIsCoalesced) {
  WindowWidget& shown = open();
  int before = shown.refreshCount();
  QElapsedTimer clock;
  clock.start();
  constexpr int kRedisplays = 200000;
  auto storm = procedure->run([](Procedure& p, Window& w) {
    for (int i = 1; i <= kRedisplays; ++i) {
      p.note.set(std::to_string(i));
      w.display();
    }
  });
  // Events are pumped during the storm, so repaints can take place while the procedure goes on
  // redisplaying. It gets 60 seconds in place of the usual 5.
  ASSERT_TRUE(pumpUntil(
      [&] { return storm.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
  qint64 elapsed = clock.elapsed();
  // The last value must still get shown: a change folded into a pending repaint may not be lost.
  ASSERT_TRUE(pumpUntil(
      [&] { return widget<QLabel>("?LOC:NOTE")->text() == QString::number(kRedisplays); }));
  // The limit follows the time taken: at 30 a second, 2000 ms would allow 2000 * 30 / 1000 + 3 =
  // 63. The count also takes in repaints made after the clock was read.
  int refreshes = shown.refreshCount() - before;
  EXPECT_LE(refreshes, elapsed * WindowWidget::kRefreshesPerSecond / 1000 + 3)
      << refreshes << " refreshes in " << elapsed << " ms";
}

TEST_F(QtBackendTest, AMessageBoxFromAProcedureThreadBlocksOnlyThatThread) {
  open();
  auto answer = std::make_shared<std::atomic<int>>(-1);
  procedure->run([answer](Procedure&, Window&) {
    MessageRequest request;
    request.text = "Revise ubicación|del modelo";
    request.caption = "Aviso";
    request.icon = Icon::kQuestion;
    request.buttons = {Button::kYes, Button::kNo};
    request.defaultButton = Button::kNo;
    *answer = static_cast<int>(Runtime::message(request));
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    }
    return box != nullptr;
  }));
  EXPECT_EQ(box->text(), "Revise ubicación\ndel modelo");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  QStringList captions;
  for (QAbstractButton* b : box->buttons()) captions << b->text();
  // Sorted, since the order of the buttons depends on the platform's style.
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"No", "Sí"}));
  // The GUI thread goes on while the procedure waits: its window still repaints.
  std::shared_ptr<WindowCore> core = procedure->core();
  // The typing goes to the core directly, on this thread, and windowChanged asks for the repaint,
  // so nothing here needs the procedure, which is still waiting.
  core->userType(procedure->at("?LOC:NAME"), "Luis");
  Runtime::windowChanged(core);
  ASSERT_TRUE(pumpUntil([&] { return widget<QLineEdit>("?LOC:NAME")->text() == "Luis"; }));
  EXPECT_EQ(answer->load(), -1);
  // The click finishes the box, and that delivers the answer and lets the procedure go on.
  for (QAbstractButton* b : box->buttons()) {
    if (b->text() == "Sí") b->click();
  }
  ASSERT_TRUE(pumpUntil([&] { return answer->load() != -1; }));
  EXPECT_EQ(answer->load(), static_cast<int>(Button::kYes));
}

TEST_F(QtBackendTest, TheFileDialogSpeaksSpanishAndGivesASuitePath) {
  test::TempFolder folder;
  folder.write("archivos.mdl", "");
  folder.write("AYUDA/tema.txt", "");
  std::string file = folder.at("archivos.mdl");
  open();
  // Shared with the procedure's thread, which may outlive a failed test's body.
  auto chosen = std::make_shared<std::optional<std::optional<std::string>>>();
  // The outer optional stays empty until the dialog returns; the inner one is empty when the
  // dialog gives no file.
  auto done = procedure->run([chosen](Procedure&, Window&) {
    FileDialogRequest request;
    request.title = "Buscar Modelo";
    request.filters = {{"Modelos", "*.mdl"}};
    *chosen = Runtime::fileDialog(request);
  });
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    }
    return dialog != nullptr;
  }));
  EXPECT_EQ(dialog->windowTitle(), "Buscar Modelo");
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Modelos (*.mdl)"});

  // Qt's own texts, and the columns, in Spanish; the columns wide enough for what they show.
  dialog->setDirectory(QString::fromStdString(folder.path()));
  auto* shown = dialog->proxyModel();
  auto* files = dialog->findChild<QFileSystemModel*>();
  ASSERT_TRUE(shown && files);
  QModelIndex listed;
  ASSERT_TRUE(pumpUntil([&] {
    // The dialog shows the files through a proxy, so the folder's index is translated before its
    // rows are counted. The listing comes from another thread, and the 2 rows are the file and the
    // folder AYUDA.
    listed = shown->mapFromSource(files->index(QString::fromStdString(folder.path())));
    return shown->rowCount(listed) == 2;
  }));
  std::map<QString, QStringList> rows;
  for (int row = 0; row < 2; ++row) {
    QStringList cells;
    for (int column = 1; column < 4; ++column) {
      cells << shown->index(row, column, listed).data().toString();
    }
    rows[shown->index(row, 0, listed).data().toString()] = cells;
  }
  EXPECT_EQ(rows["AYUDA"].mid(0, 2), (QStringList{"", "Carpeta"}));
  EXPECT_EQ(rows["archivos.mdl"].mid(0, 2), (QStringList{"0 bytes", "Archivo MDL"}));
  EXPECT_TRUE(
      QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(rows["AYUDA"][2]).hasMatch())
      << rows["AYUDA"][2].toStdString();
  QStringList buttons;
  for (auto* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
  EXPECT_TRUE(buttons.contains("&Abrir") || buttons.contains("Abrir"))
      << buttons.join(',').toStdString();
  EXPECT_TRUE(buttons.contains("Cancelar")) << buttons.join(',').toStdString();
  auto* details = dialog->findChild<QTreeView*>("treeView");
  ASSERT_TRUE(details);
  EXPECT_EQ(details->header()->sectionResizeMode(3), QHeaderView::ResizeToContents);
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(name);
  name->setText(QString::fromStdString(file));  // as the user types it
  // QFileDialog keeps accept() protected while QDialog has it public; the cast reaches the same
  // virtual method.
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(pumpUntil(
      [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(*chosen, std::optional<std::optional<std::string>>(toSuitePath(file)));
}

TEST_F(QtBackendTest, AProcessResultGoesToTheActivityListWithItsTimeAndToTheTranscript) {
  ActivityList activity;
  backend.setNoticeShower([&](const Notice& notice) { activity.add(notice); });
  open();
  std::FILE* transcript = std::tmpfile();
  ASSERT_TRUE(transcript);
  Transcript::enable(transcript);
  procedure->run([](Procedure&, Window& window) {
    window.notice("Consecutivo de MCH de la compañía 01: 1220");
  });
  ASSERT_TRUE(pumpUntil([&] { return activity.count() == 1; }));
  Transcript::disable();
  // The shower refers to activity, a local, so it is taken away before activity goes.
  backend.setNoticeShower(nullptr);
  EXPECT_TRUE(QRegularExpression(
                  "^\\d\\d:\\d\\d:\\d\\d  Todas las clases: Consecutivo de MCH de la compañía 01: "
                  "1220$")
                  .match(activity.item(0)->text())
                  .hasMatch())
      << activity.item(0)->text().toStdString();
  std::rewind(transcript);
  char line[200] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, transcript));
  std::fclose(transcript);
  // The transcript has the procedure's name, Test:Every, where the list has the window's title,
  // and it carries no time.
  EXPECT_EQ(std::string(line),
            "notice Test:Every \"Consecutivo de MCH de la compañía 01: 1220\"\n");
}

}  // namespace
}  // namespace tavo::rt::qt
