// PELUX:TREEAPP, the assistants tree: the module's menu, which starts every assistant, tool and
// help window on a thread of its own and talks with the host's main thread.
//
// The tree never waits for what it starts; only the help generator runs on the tree's own thread,
// holding it until it returns. A started procedure gets copies of what it needs and nothing of the
// tree's, so it runs on after the tree has closed.
#include <functional>
#include <string>
#include <vector>

#include "frame/framed_window.h"
#include "module/exports.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "platform/threads.h"
#include "runtime/dialogs.h"
#include "runtime/runtime.h"
#include "suite/framework.h"
#include "suite/procedures.h"
#include "suite/shared_values.h"
#include "suite/siblings.h"
#include "tree/tree_list.h"
#include "tree/tree_model.h"

extern "C" TAVO_API void PELUX_TREEAPP(void);

namespace tavo::tree {

namespace {

const rt::WindowDef& treeWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo011",
      "Asistente",
      201,
      361,
      "MS Sans Serif",
      {
          rt::sheet(
              "?SHEET1",
              {rt::tab(
                  "?TAB1", "",
                  {
                      rt::entry("LOC:FIND", 255).tipped("Buscar").showing(longestCaption()),
                      rt::dropListOf("QLIST", {{"", 400}}).named("?LIST2"),
                      rt::check("LOC:EXACT", "Exactamente").tipped("Buscar Exactamente"),
                      rt::button("?BUTTON8", "Contraer Todo"),
                      rt::button("?BUTTON7", "&Expandir Todo"),
                      rt::button("?BUTTON4", "").withIcon("subir1.ico").tipped("Apartar el árbol"),
                  })}),
          rt::button("?BUTTON1", "Definidos por Usuario").wideControl(),
          rt::tree("QPRC", {{"", 88}})
              .named("?LIST1")
              .tipped("Nombre del Procedimiento")
              .withFont("Arial")
              .withCursor("mano.cur"),
      }};
  return def;
}

// The host's main thread, which hears when the tree has opened and when it steps aside.
constexpr int kHostThread = 1;
constexpr int kTreeOpened = 1;
constexpr int kTreeSteppedAside = 2;
// The host's events: show the tree again; bring it forward (the first user event).
constexpr int kShowTree = 99999;
constexpr int kBringForward = 1024;
// GLO:GLO:QVARIA's value at this byte says whether event 1024 brings the tree forward.
constexpr std::size_t kBringForwardFlagAt = 317;

// The stack every procedure started from the tree asks for.
constexpr std::size_t kProcedureStack = 25000;
// What the resized tree leaves free of the window: the search sheet above it, the margins.
constexpr int kTreeMarginWidth = 9;
constexpr int kTreeMarginHeight = 89;

const char* const kHelpTitle = "Módulo Asistente de Configuración";

const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "PELUX:TREEAPP",
    .procedureName = "Pelux:TreeApp",
    .window = treeWindow,
    .securedControls = {"?Button1", "?loc:find", "?Button7", "?Button4", "?Button8"},
    .entry = PELUX_TREEAPP,
});

// The windows of the suite's other libraries that rows of the assistants branch name.
struct SuiteAssistant {
  const char* name;
  void (*body)();
};

const SuiteAssistant kSuiteAssistants[] = {
    {"TUSBE:BRWARH", suite::TUSBE_BRWARH},
    {"WIRA:CONFIG", suite::WIRA_CONFIG},
    {"WIRA:BRWPLT", suite::WIRA_BRWPLT},
};

class AssistantsTree : public frame::FramedWindow {
 public:
  AssistantsTree() : FramedWindow(kProcedure) {
    window().bind("LOC:FIND", find_);
    window().bind("LOC:EXACT", exact_);
    window().bindList("QLIST", captions_);
    // The user's expanding and contracting a row in a real window lands in QPRC:LEVEL.
    rows_
        .withLevel([](const QprcEntry& e) { return e.level; },
                   [](QprcEntry& e, int level) { e.level = level; })
        .withColours([](const QprcEntry& e) {
          return rt::RowColours{e.normalFg, e.normalBg, e.selectedFg, e.selectedBg};
        });
    window().bindList("QPRC", rows_);
  }

 protected:
  void beforeRequest() override { callerProcess_.set(suite::values().zulProceso.get()); }

  void afterOpen() override {
    auto& v = suite::values();
    window().setCaption("Asistente");
    if (rtrim(v.gloBoton.get()) == "S") window().bringToFront();
    std::string entrySwitch = cut(suite::LEERSPR(procedureName(), v.zulAplicacion.get()), 1);
    tree_.clear();
    buildTree(tree_, index_, entrySwitch, [](std::string_view procedure) {
      auto& values = suite::values();
      return suite::O_VERIFI(procedure, values.zulAplicacion.get(), values.zulUsuario.get());
    });
    contractTree();
    stepAsideFlag_ = cut(v.zulOcultaArbol.get(), 1);
  }

  void afterSecurity() override {
    notify(kHostThread, kTreeOpened, 0);
    if (callerProcess_.blank()) return;
    std::string wanted = upper(rtrim(callerProcess_.get()));
    auto found = tree_.find([&](const QprcEntry& e) { return rtrim(e.procedimiento) == wanted; });
    if (!found) return;
    expandAll(tree_);
    tree().selectRow(static_cast<int>(*found));
  }

  void closing() override { tree_.clear(); }

  int takeWindowEvent(const rt::Event& event) override {
    if (event.kind == rt::EventKind::kResized) {
      auto [width, height] = window().size();
      tree().resize(width - kTreeMarginWidth, height - kTreeMarginHeight);
    }
    int result = FramedWindow::takeWindowEvent(event);
    if (event.kind != rt::EventKind::kPosted) return result;
    if (event.number == kShowTree) {
      window().showWindow();
      window().display();
    } else if (event.number == kBringForward &&
               suite::values().gloQvaria.valueAt(kBringForwardFlagAt) != 0) {
      window().bringToFront();
    }
    return result;
  }

  int takeAccepted(const rt::Event& event) override {
    // The tree steps aside before anything else sees the button.
    if (is(event, "?BUTTON4")) stepAside();
    if (int r = FramedWindow::takeAccepted(event); r != suite::kLevelBenign) return r;
    if (is(event, "?BUTTON1")) {
      update();
      start("TUSBE:BRWBAT", suite::TUSBE_BRWBAT);
      reset();
    } else if (is(event, "?LIST1")) {
      int chosen = tree().selectedRow();
      auto row = tree_.get(static_cast<std::size_t>(chosen));
      if (!row) return suite::kLevelBenign;
      launch(*row);
      tree().selectRow(chosen);
      window().display();
      update();
    } else if (is(event, "?LIST2")) {
      locate();
    } else if (is(event, "?LOC:FIND")) {
      search(tree().selectedRow() + 1);
    } else if (is(event, "?BUTTON7")) {
      update();
      expandAll(tree_);
      tree().selectRow(1);
      window().display();
    } else if (is(event, "?BUTTON8")) {
      update();
      contractTree();
    }
    return suite::kLevelBenign;
  }

  // The search box always shows the caption of the tree's selected row.
  int takeNewSelection(const rt::Event& event) override {
    int result = FramedWindow::takeNewSelection(event);
    if (!is(event, "?LIST1")) return result;
    if (auto row = tree_.get(static_cast<std::size_t>(tree().selectedRow()))) {
      find_.set(rtrim(row->texto));
    }
    window().display();
    return result;
  }

 private:
  int control(const char* name) { return window().control(name).index(); }
  rt::ControlRef tree() { return window().control("?LIST1"); }

  void contractTree() {
    contractAll(tree_);
    tree().selectRow(1);
    window().display();
  }

  // Hides the tree and tells the host which thread it stepped aside for.
  void stepAside() {
    window().hideWindow();
    notify(kHostThread, kTreeSteppedAside, lastThread_);
  }

  // Expands everything and selects the row of the caption chosen in the index; with "Exactamente"
  // ticked the selected row is then launched, as a double-click on it would.
  void locate() {
    expandAll(tree_);
    auto chosen = index_.get(static_cast<std::size_t>(window().control("?LIST2").selectedRow()));
    if (chosen) {
      auto found = tree_.find([&](const QprcEntry& e) { return e.texto == chosen->texto; });
      if (found) {
        tree().selectRow(static_cast<int>(*found));
        // As a selection in the tree does: the search box shows the caption located.
        find_.set(rtrim(chosen->texto));
        window().display();
      }
    }
    if (exact_.get() == 1) {
      rt::Event launchIt;
      launchIt.kind = rt::EventKind::kAccepted;
      launchIt.control = control("?LIST1");
      launchIt.row = tree().selectedRow();
      window().post(std::move(launchIt));
    }
  }

  // Looks for the search text from row `first` on (contracted rows too). A match is selected and
  // announced as a new selection, so the box takes its caption; no match asks whether to go on
  // from row 1, and asks again for as long as the answer is Yes and nothing matches.
  void search(int first) {
    const std::string text(rtrim(find_.get()));
    const std::string wanted = upper(text);
    const bool exact = exact_.get() == 1;
    for (;;) {
      std::size_t count = tree_.count();
      for (std::size_t n = static_cast<std::size_t>(first); n <= count; ++n) {
        bool matches = false;
        tree_.read(n, [&](const QprcEntry& e) {
          std::string caption = upper(rtrim(e.texto));
          matches = exact ? caption == wanted : caption.find(wanted) != std::string::npos;
        });
        if (!matches) continue;
        tree().selectRow(static_cast<int>(n));
        rt::Event selected;
        selected.kind = rt::EventKind::kNewSelection;
        selected.control = control("?LIST1");
        selected.row = static_cast<int>(n);
        window().post(std::move(selected));
        return;
      }
      rt::MessageRequest question;
      question.text = "'" + text + "' not found.\r\n\r\nContinue search from beginning?";
      question.caption = "Search results";
      question.icon = rt::Icon::kExclamation;
      question.buttons = {rt::Button::kYes, rt::Button::kNo};
      question.defaultButton = rt::Button::kYes;
      question.procedure = procedureName();
      if (rt::Runtime::message(question) != rt::Button::kYes) return;
      tree().selectRow(1);
      first = 1;
    }
  }

  void launch(const QprcEntry& row) {
    std::string modulo = upper(rtrim(row.modulo));
    if (modulo == "ASISTENTE") {
      launchAssistant(row);
    } else if (modulo == "AYUDA") {
      launchHelp(row);
    }
  }

  // A row names one of the module's window procedures, or of the suite's windows; any other name
  // (the group rows') starts nothing.
  void launchAssistant(const QprcEntry& row) {
    lastThread_ = 0;
    std::string name = upper(rtrim(row.procedimiento));
    if (const module::WindowProcedure* procedure = module::findProcedure(name)) {
      if (procedure->beforeTreeStart) procedure->beforeTreeStart();
      lastThread_ = start(procedure->exportName.c_str(), procedure->entry);
    } else {
      for (const SuiteAssistant& a : kSuiteAssistants) {
        if (name == a.name) lastThread_ = start(a.name, a.body);
      }
    }
    if (lastThread_ != 0 && stepAsideFlag_ == "1") stepAside();
  }

  // The help launcher never hides the tree.
  void launchHelp(const QprcEntry& row) {
    std::string name = upper(rtrim(row.procedimiento));
    std::string caller = procedureName();
    if (name == "KOP:BRWTHY") {
      lastThread_ = start("KOP:BRWTHY", [caller] { suite::KOP_BRWTHY(caller); });
    } else if (name == "KOP:TREEAYUDA") {
      lastThread_ = start("KOP:TREEAYUDA", [caller] { suite::KOP_TREEAYUDA(caller); });
    } else if (name == "KOP:GENAYUDA") {
      suite::KOP_GENAYUDA(kHelpTitle, caller, helpRows());
    }
  }

  // The whole tree as the help generator takes it.
  std::vector<suite::HelpRow> helpRows() const {
    std::vector<suite::HelpRow> rows;
    for (const auto& e : tree_.snapshot()) {
      rows.push_back({e.texto, e.level, e.procedimiento, e.orden});
    }
    return rows;
  }

  static int start(const char* procedure, std::function<void()> body) {
    return suite::startProcedure(procedure, std::move(body), kProcedureStack);
  }

  rt::TextVariable find_{255};          // LOC:FIND
  rt::ByteVariable exact_;              // LOC:EXACT
  rt::TextVariable callerProcess_{25};  // ZUL:PROCESO as the caller left it
  std::string stepAsideFlag_;           // "1": an assistant's start hides the tree
  int lastThread_ = 0;                  // of the last start; 0 again at each assistant launch
  TreeList tree_;                       // QPRC
  CaptionIndex index_;                  // QLIST
  rt::ListAdapter<QlistEntry> captions_{index_, {[](const QlistEntry& e) { return e.texto; }}};
  rt::ListAdapter<QprcEntry> rows_{tree_, {[](const QprcEntry& e) { return e.texto; }}};
};

}  // namespace

}  // namespace tavo::tree

extern "C" TAVO_API void PELUX_TREEAPP(void) {
  tavo::frame::runProcedure<tavo::tree::AssistantsTree>();
}
