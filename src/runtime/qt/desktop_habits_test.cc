// The habits of a desktop application the windows keep: Esc and Enter press the window's way out
// and its default button, Tab follows the definition, and windows open cascaded, each where the
// user left it last time when places are remembered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <future>
#include <mutex>
#include <thread>

#include "runtime/ordered_list.h"
#include "runtime/qt/layout_check.h"
#include "runtime/qt/qt_application.h"
#include "runtime/qt/qt_backend.h"
#include "runtime/qt/test_application.h"
#include "runtime/qt/window_widget.h"
#include "runtime/runtime.h"
#include "runtime/variable.h"
#include "runtime/window.h"
#include "tests/support/temp_folder.h"

namespace tavo::rt::qt {
namespace {

template <class Condition>
bool pumpUntil(Condition done, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Two windows shaped as the module's: a process with "Aceptar" and "Cancelar", and an assistant
// whose "Verificar" gives way to "Aceptar" and whose way out is "Salir".
const WindowDef& processWindow() {
  static const WindowDef def = {"test$process",
                                "Actualizar Consecutivos",
                                240,
                                80,
                                "MS Sans Serif",
                                {prompt("Bodega :"), entry("LOC:BODEGA", 2),
                                 button("?Button2", "Aceptar"), button("?Close", "Cancelar")}};
  return def;
}

const WindowDef& assistantWindow() {
  static const WindowDef def = {
      "test$assistant",
      "Asistente para la Instalación de Archivos",
      300,
      120,
      "MS Sans Serif",
      {prompt("Modelo :"), entry("GLO:MODELO", 60), button("?LookupFile", "..."),
       check("LOC:TODO", "Todos"), button("?Button4", "Verificar"), button("?Button3", "Aceptar"),
       button("?Close", "Salir")}};
  return def;
}

// The calendar picker's shape: a month's days, and its buttons.
const WindowDef& calendarWindow() {
  static const WindowDef def = {"test$calendar",
                                "Calendario",
                                180,
                                200,
                                "MS Sans Serif",
                                {list("QDIAS", {{"Día", 4}, {"Nombre", 12}}).asMonth(),
                                 button("?Ok", "&Aceptar"), button("?Close", "&Cancelar")}};
  return def;
}

struct Day {
  std::string day, name;
};

// A window procedure on its own thread that notes the controls accepted until it is closed.
class Procedure {
 public:
  Procedure(const WindowDef& def, const std::string& name) {
    thread_ = std::thread([this, &def, name] {
      TextVariable bodega{2}, modelo{60};
      ByteVariable todo;
      // December 2026, which starts on a Tuesday.
      OrderedList<Day> days;
      for (int d = 1; d <= 31; ++d) {
        days.append({(d < 10 ? "0" : "") + std::to_string(d), kWeekdayNames[d % 7]});
      }
      ListAdapter<Day> daysView(
          days, {[](const Day& d) { return d.day; }, [](const Day& d) { return d.name; }});
      Window window(def, name);
      if (window.findControl("?QDIAS")) window.bindList("QDIAS", daysView);
      if (window.findControl("?LOC:BODEGA")) window.bind("LOC:BODEGA", bodega);
      if (window.findControl("?GLO:MODELO")) window.bind("GLO:MODELO", modelo);
      if (window.findControl("?LOC:TODO")) window.bind("LOC:TODO", todo);
      if (auto aceptar = window.findControl("?Button3")) aceptar->hide();
      window.open();
      core_.set_value(window.core());
      for (;;) {
        Event event = window.waitEvent();
        if (event.kind == EventKind::kCloseWindow) break;
        std::lock_guard lock(mutex_);
        if (event.kind == EventKind::kNewSelection) {
          accepted_.push_back("select " + std::to_string(event.row));
        } else if (event.kind == EventKind::kAccepted) {
          accepted_.push_back(window.controlDef(event.control).effectiveName());
        }
      }
      window.close(2);
    });
    core = core_.get_future().get();
  }
  ~Procedure() {
    core->userClose();
    thread_.join();
  }
  std::vector<std::string> accepted() {
    std::lock_guard lock(mutex_);
    return accepted_;
  }

  std::shared_ptr<WindowCore> core;

 private:
  std::promise<std::shared_ptr<WindowCore>> core_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> accepted_;
};

class DesktopHabits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureTestApplication();
    // Nothing of the developer's own configuration is read or written.
    QStandardPaths::setTestModeEnabled(true);
  }

  DesktopHabits() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(settings_.path()));
    Runtime::setBackend(&backend);
  }
  ~DesktopHabits() override {
    procedures.clear();
    pumpUntil([&] { return backend.windows().empty(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Runtime::setBackend(nullptr);
  }

  WindowWidget& open(const WindowDef& def, const std::string& name) {
    procedures.push_back(std::make_unique<Procedure>(def, name));
    const WindowCore* core = procedures.back()->core.get();
    EXPECT_TRUE(pumpUntil([&] { return backend.windowOf(core) != nullptr; }));
    return *backend.windowOf(core);
  }
  void close(std::size_t which) {
    const WindowCore* core = procedures[which]->core.get();
    procedures.erase(procedures.begin() + static_cast<std::ptrdiff_t>(which));
    pumpUntil([&] { return backend.windowOf(core) == nullptr; });
  }
  std::vector<std::string> acceptedBy(Procedure& procedure, std::size_t count) {
    pumpUntil([&] { return procedure.accepted().size() >= count; });
    return procedure.accepted();
  }

  test::TempFolder settings_;
  QtBackend backend;
  std::vector<std::unique_ptr<Procedure>> procedures;
};

TEST_F(DesktopHabits, EscPressesTheWayOutAndEnterTheDefaultButton) {
  struct Case {
    const WindowDef& def;
    const char* entry;
    const char* defaultButton;
    const char* wayOut;
  };
  for (const Case& c : {Case{processWindow(), "?LOC:BODEGA", "?Button2", "?Close"},
                        Case{assistantWindow(), "?GLO:MODELO", "?Button4", "?Close"}}) {
    WindowWidget& window = open(c.def, c.def.name);
    Procedure& procedure = *procedures.back();
    auto* entry = window.findChild<QLineEdit*>(c.entry);
    ASSERT_TRUE(entry) << c.entry;
    // Enter in an entry typed into only leaves it (accepted, as its lookup may ask); once more,
    // it presses the default button.
    QTest::keyClicks(entry, "01");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(acceptedBy(procedure, 1), std::vector<std::string>{c.entry}) << c.def.name;
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(acceptedBy(procedure, 2), (std::vector<std::string>{c.entry, c.defaultButton}))
        << c.def.name;
    // Enter on a button presses that button; Esc anywhere the way out.
    auto* wayOut = window.findChild<QPushButton*>(c.wayOut);
    wayOut->setFocus();
    QTest::keyClick(wayOut, Qt::Key_Return);
    QTest::keyClick(entry, Qt::Key_Escape);
    EXPECT_EQ(acceptedBy(procedure, 4),
              (std::vector<std::string>{c.entry, c.defaultButton, c.wayOut, c.wayOut}))
        << c.def.name;
    close(0);
  }
}

TEST_F(DesktopHabits, TheCalendarIsAMonthGridWhoseDaysAreTheListsRows) {
  WindowWidget& window = open(calendarWindow(), "Test:Calendar");
  Procedure& procedure = *procedures.back();
  auto* grid = window.findChild<QTableWidget*>("?QDIAS");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Lu");
  EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), "Do");
  EXPECT_EQ(grid->item(0, 0), nullptr);  // Monday 30 November is not of the month
  EXPECT_EQ(grid->item(0, 1)->text(), "1");
  EXPECT_EQ(grid->item(4, 3)->text(), "31");  // a Thursday
  EXPECT_EQ(layoutProblems(window), std::vector<std::string>{});
  // A day clicked is its row selected; a day double-clicked picks it as "Aceptar" does.
  QRect friday18 = grid->visualRect(grid->model()->index(2, 4));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, friday18.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, friday18.center());
  EXPECT_EQ(acceptedBy(procedure, 2), (std::vector<std::string>{"select 18", "?Ok"}));
}

TEST_F(DesktopHabits, TabFollowsTheDefinition) {
  WindowWidget& window = open(assistantWindow(), "Test:Assistant");
  std::vector<QString> order;
  QWidget* at = window.findChild<QLineEdit*>("?GLO:MODELO");
  ASSERT_TRUE(at);
  for (int steps = 0; steps < 50 && order.size() < 4; ++steps) {
    QVariant name = at->property("tavoControl");
    if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&window) && name.isValid() &&
        (order.empty() || order.back() != name.toString())) {
      order.push_back(name.toString());
    }
    at = at->nextInFocusChain();
  }
  // The lookup "..." sits after its field and the check box on a line of its own; the hidden
  // "Aceptar" takes no focus.
  EXPECT_EQ(order, (std::vector<QString>{"?GLO:MODELO", "?LookupFile", "?LOC:TODO", "?Button4"}));
}

TEST_F(DesktopHabits, WindowsOpenCascadedAndWhereTheyWereLeft) {
  // Room for the three side by side, as a desktop has.
  ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().width(), 800);
  WindowWidget& first = open(processWindow(), "Test:First");
  WindowWidget& second = open(assistantWindow(), "Test:Second");
  EXPECT_FALSE(second.frameGeometry().intersects(first.frameGeometry()));
  WindowWidget& third = open(processWindow(), "Test:Third");
  EXPECT_NE(third.pos(), second.pos());
  EXPECT_FALSE(third.frameGeometry().intersects(first.frameGeometry()));
  close(2);
  close(1);

  backend.rememberPlaces(true);
  WindowWidget& kept = open(assistantWindow(), "Test:Kept");
  QRect left(kept.pos() + QPoint(17, 23), kept.size() + QSize(40, 30));
  kept.setGeometry(left);
  ASSERT_TRUE(pumpUntil([&] { return kept.geometry() == left; }));
  close(1);
  WindowWidget& again = open(assistantWindow(), "Test:Kept");
  EXPECT_EQ(again.geometry(), left);
  // A second window of that procedure opens a step off it, not under it.
  WindowWidget& twice = open(assistantWindow(), "Test:Kept");
  EXPECT_NE(twice.pos(), again.pos());
  // The place went to the user's settings, here the test's own folder.
  EXPECT_TRUE(settings_.exists("tavo/tavo-host.conf"));
}

}  // namespace
}  // namespace tavo::rt::qt
