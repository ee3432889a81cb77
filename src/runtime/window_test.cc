/*
 * Tests windows from both sides: user actions go in through the core, and the procedure's side
 * takes the resulting events. Most tests do both on one thread, so the order of events is fixed
 * and an empty queue can be checked with `pollEvent`. One test runs the procedure on a thread of
 * its own and waits for events there. The results are read from the bound variables, the list rows
 * and the mirror.
 */
#include "runtime/window.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/threads.h"
#include "runtime/ordered_list.h"

namespace tavo::rt {
namespace {

struct Row {
  std::string name;
  bool mark = false;
};

// Static because the core keeps a reference to the definition and pointers into it. Flattened, the
// prompt is 0, the entries 1 and 2, the drop list 3, the check box 4, the list 5, the group 6, its
// button 7 and "?Go" 8.
const WindowDef& testWindow() {
  static const WindowDef def = {"test$window",
                                "Prueba",
                                100,
                                100,
                                "",
                                {
                                    prompt("Nombre :"),
                                    entry("LOC:NAME", 10),
                                    entry("LOC:OTHER", 10),
                                    dropList("LOC:KIND", {"Automatica", "Manual"}, 15),
                                    check("LOC:FLAG", "Marca"),
                                    list("ROWS", {{"Nombre", 10}}).withMarks(),
                                    group("Grupo", {button("?Inside", "&Dentro")}).named("?Group"),
                                    button("?Go", "&Ir"),
                                }};
  return def;
}

// A window whose procedure side runs on this thread, driven from the test as the user.
class WindowTest : public ::testing::Test {
 protected:
  // All the variables and the list are bound before `open`, which requires every control's
  // binding.
  WindowTest() : window(testWindow(), "Test:Window") {
    window.bind("LOC:NAME", name);
    window.bind("LOC:OTHER", other);
    window.bind("LOC:KIND", kind);
    window.bind("LOC:FLAG", flag);
    adapter.withMark([](const Row& r) { return r.mark; }, [](Row& r, bool m) { r.mark = m; });
    window.bindList("ROWS", adapter);
    rows.append({"uno"});
    rows.append({"dos"});
    window.open();
  }
  ~WindowTest() override { window.close(2); }

  // The optional is dereferenced unchecked, so the name must exist in the test window.
  int at(const char* name) { return *window.core()->find(name); }
  // A missing event fails the test but does not end it; a default event is returned so that the
  // remaining checks still run.
  Event next() {
    auto e = window.pollEvent();
    EXPECT_TRUE(e.has_value());
    return e.value_or(Event{});
  }

  TextVariable name{10};
  TextVariable other{10};
  TextVariable kind{15};
  ByteVariable flag;
  OrderedList<Row> rows;
  ListAdapter<Row> adapter{rows, {[](const Row& r) { return r.name; }}};
  // Declared last, so it is destroyed first, before the variables and the adapter it was bound to.
  Window window;
};

TEST_F(WindowTest, FindsControlsByNameAndByTheTextTheyShow) {
  auto& core = *window.core();
  EXPECT_EQ(core.find("?loc:name"), core.find("?LOC:NAME"));
  EXPECT_EQ(core.find("ir"), core.find("?Go"));  // without the access-key mark
  EXPECT_EQ(core.find("?ROWS"), std::optional<int>(at("?ROWS")));
  EXPECT_FALSE(core.find("?Nothing"));
}

TEST_F(WindowTest, ATypedEntryIsAcceptedBeforeTheNextActionWithItsOwnValue) {
  auto& core = *window.core();
  EXPECT_EQ(core.userType(at("?LOC:NAME"), "Ana"), Refusal::kNone);
  EXPECT_EQ(core.userType(at("?LOC:OTHER"), "Luis"), Refusal::kNone);
  // This one call queues three events: the two typed entries in control order, then the button.
  EXPECT_EQ(core.userAccept(at("?Go")), Refusal::kNone);

  Event first = next();
  EXPECT_EQ(first.control, at("?LOC:NAME"));
  EXPECT_EQ(name.get(), "Ana");
  // Redisplaying from the variables while the second entry waits must not lose what was typed.
  window.display();
  Event second = next();
  EXPECT_EQ(second.control, at("?LOC:OTHER"));
  EXPECT_EQ(other.get(), "Luis");
  EXPECT_EQ(next().control, at("?Go"));
  EXPECT_FALSE(window.pollEvent());
}

TEST_F(WindowTest, HiddenOrDisabledControlsAndTheirChildrenTakeNothing) {
  auto& core = *window.core();
  window.control("?Go").disable();
  EXPECT_EQ(core.userAccept(at("?Go")), Refusal::kDisabled);
  window.control("?Group").hide();
  EXPECT_EQ(core.userAccept(at("?Inside")), Refusal::kHidden);
  EXPECT_FALSE(core.effectivelyVisible(at("?Inside")));
  // The button's own flag never changed, so showing the group is enough to make it take actions
  // again.
  window.control("?Group").unhide();
  EXPECT_EQ(core.userAccept(at("?Inside")), Refusal::kNone);
  // The prompt is visible and enabled; it is refused for its kind.
  EXPECT_EQ(core.userAccept(*core.find("Nombre :")), Refusal::kNotForThisControl);
}

TEST_F(WindowTest, DropListsChecksAndMarks) {
  auto& core = *window.core();
  EXPECT_EQ(core.userType(at("?LOC:KIND"), "manual"), Refusal::kNone);
  next();
  EXPECT_EQ(kind.get(), "Manual");
  // A refused choice queues nothing, so the `next` below gets the check box's event and not a
  // leftover.
  EXPECT_EQ(core.userType(at("?LOC:KIND"), "Otra"), Refusal::kNoSuchItem);

  EXPECT_EQ(core.userCheck(at("?LOC:FLAG"), true), Refusal::kNone);
  next();
  EXPECT_EQ(flag.get(), 1);

  EXPECT_EQ(core.userMark(at("?ROWS"), 2), Refusal::kNone);
  // The poll has to come before the check of the row: it is what takes the queued mark and toggles
  // it, although it returns nothing.
  EXPECT_FALSE(window.pollEvent());  // the runtime takes marks itself
  EXPECT_TRUE(rows.get(2)->mark);
  // The mirror's copy of the mark changes only with a redisplay.
  window.display();
  EXPECT_TRUE(core.control(at("?ROWS")).rows[1].marked);
  EXPECT_EQ(core.userMark(at("?ROWS"), 3), Refusal::kNoSuchRow);

  EXPECT_EQ(core.userSelect(at("?ROWS"), 1), Refusal::kNone);
  Event selection = next();
  EXPECT_EQ(selection.kind, EventKind::kNewSelection);
  EXPECT_EQ(window.control("?ROWS").selectedRow(), 1);
}

// Typing queues no event, so the value can reach the variable only through `update`. Accented
// letters count as one character each: five in "Tomás", the space, and four in "Ñand" make ten.
TEST_F(WindowTest, UpdateTakesWhatTheControlsShow) {
  auto& core = *window.core();
  core.userType(at("?LOC:NAME"), "Tomás Ñandú largo");
  window.update();
  EXPECT_EQ(name.get(), "Tomás Ñand");  // cut to the variable's ten characters
}

TEST(WindowThreads, AProcedureOnItsOwnThreadTakesWhatAnotherThreadQueues) {
  std::atomic<int> accepted{0};
  std::shared_ptr<WindowCore> core;
  std::mutex m;
  std::condition_variable cv;
  std::thread procedure([&] {
    TextVariable name(10), other(10), kind(15);
    ByteVariable flag;
    OrderedList<Row> rows;
    ListAdapter<Row> adapter(rows, {[](const Row& r) { return r.name; }});
    Window window(testWindow(), "Test:Thread");
    window.bind("LOC:NAME", name);
    window.bind("LOC:OTHER", other);
    window.bind("LOC:KIND", kind);
    window.bind("LOC:FLAG", flag);
    window.bindList("ROWS", adapter);
    window.open();
    {
      // The shared pointer is handed over under the mutex. The test's copy also keeps the core
      // alive after the procedure's window is gone, so that `closed` can be read at the end.
      std::lock_guard lock(m);
      core = window.core();
    }
    cv.notify_all();
    // Events come in the order they were queued, so the close arrives after the hundred
    // acceptances and none is left behind by the break.
    for (;;) {
      Event e = window.waitEvent();
      if (e.kind == EventKind::kCloseWindow) break;
      if (e.kind == EventKind::kAccepted) ++accepted;
    }
    window.close(1);
  });
  {
    std::unique_lock lock(m);
    // The predicate covers a procedure that was quicker: if the core is already set, there is no
    // wait and the earlier notification is not missed.
    cv.wait(lock, [&] { return core != nullptr; });
  }
  int go = *core->find("?Go");
  for (int i = 0; i < 100; ++i) core->userAccept(go);
  core->userClose();
  procedure.join();
  EXPECT_EQ(accepted.load(), 100);
  EXPECT_TRUE(core->closed());
  // The total spans all windows of the process, so events left counted by an earlier test would
  // show up here too.
  EXPECT_EQ(queuedEvents(), 0);
}

// The selection is written to the mirror when it is queued, and the acceptance reads its row from
// there, before the procedure has taken either event.
TEST_F(WindowTest, AnAcceptanceRightBehindASelectionCarriesTheNewRow) {
  auto& core = *window.core();
  EXPECT_EQ(core.userSelect(at("?ROWS"), 2), Refusal::kNone);
  EXPECT_EQ(core.userAccept(at("?ROWS")), Refusal::kNone);
  EXPECT_EQ(next().kind, EventKind::kNewSelection);
  Event accepted = next();
  EXPECT_EQ(accepted.kind, EventKind::kAccepted);
  EXPECT_EQ(accepted.row, 2);
  EXPECT_EQ(window.control("?ROWS").selectedRow(), 2);
}

// The sign of the level tells whether a row is expanded: the root starts contracted at -1 and
// turns to 1 when expanded.
struct Node {
  std::string text;
  int level = 1;
};

TEST(WindowTree, TheUserExpandsAndContractsRowsOfTheTreesList) {
  static const WindowDef def = {"test$tree", "Árbol", 100, 100, "", {tree("NODES", {{"", 20}})}};
  OrderedList<Node> nodes;
  nodes.append({"raíz", -1});
  nodes.append({"hoja", 2});
  ListAdapter<Node> adapter(nodes, {[](const Node& n) { return n.text; }});
  // The setter is needed as well as the getter, since expanding a row writes the new level back
  // into its node.
  adapter.withLevel([](const Node& n) { return n.level; }, [](Node& n, int l) { n.level = l; });
  Window window(def, "Test:Tree");
  window.bindList("NODES", adapter);
  window.open();
  auto& core = *window.core();
  int list = *core.find("?NODES");

  EXPECT_EQ(core.userExpand(list, 1, true), Refusal::kNone);
  EXPECT_FALSE(window.pollEvent());  // taken by the runtime
  EXPECT_EQ(nodes.get(1)->level, 1);
  EXPECT_EQ(core.userExpand(list, 1, false), Refusal::kNone);
  EXPECT_FALSE(window.pollEvent());
  EXPECT_EQ(nodes.get(1)->level, -1);
  window.display();
  EXPECT_EQ(core.control(list).rows[0].level, -1);
  // The tree has two rows, so row 3 is the first one refused.
  EXPECT_EQ(core.userExpand(list, 3, true), Refusal::kNoSuchRow);
  window.close(2);
}

TEST_F(WindowTest, OnlyATreeHasLevelsToExpand) {
  // Row 1 exists in this list, so the refusal comes from the control's kind, which is checked
  // before the row.
  EXPECT_EQ(window.core()->userExpand(at("?ROWS"), 1, true), Refusal::kNotForThisControl);
}

}  // namespace
}  // namespace tavo::rt
