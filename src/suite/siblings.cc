/*
 * Runs the small windows of the sibling libraries and writes the help indexes that one of them
 * reads. A window procedure binds its variables, builds a manager and hands it to runWindow; the
 * manager's init then checks access where asked, fills the rows and opens the window. KOP_GENAYUDA
 * and readHelpIndex share one line format and one file naming rule, so a change to either side
 * must be made in both. FANU1_SLCBDG hands its result over through a buffer kept per thread.
 */
#include "suite/siblings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "runtime/ordered_list.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"
#include "runtime/window.h"
#include "store/file.h"
#include "suite/framework.h"
#include "suite/shared_values.h"
#include "suite/window_manager.h"

namespace tavo::suite {

namespace {

// Whether the current user may run the window's procedure: the access tables decide for the
// sibling libraries' windows as for every window of the suite.
bool granted(const rt::Window& window) {
  // The application asked about is the framework's own ZUL:APLICACION, not the GLO:APLICACION that
  // the file browse filters by.
  return O_VERIFI(window.procedure(), values().zulAplicacion.get(), values().zulUsuario.get());
}

// A window that shows rows and closes: the browses of the sibling libraries. With `checked`, a
// user the access tables grant nothing never sees it.
template <class Row>
class BrowseWindow : public WindowManager {
 public:
  using Fill = std::function<void(rt::OrderedList<Row>&)>;

  // `fill` is only stored here and runs later, in init, so whatever it captures by reference must
  // live until the window has closed.
  BrowseWindow(rt::Window& window, const std::string& list,
               std::vector<typename rt::ListAdapter<Row>::Column> columns, Fill fill,
               bool checked = false)
      : WindowManager(window),
        view_(rows_, std::move(columns)),
        fill_(std::move(fill)),
        checked_(checked) {
    window.bindList(list, view_);
  }

  int init() override {
    // Tested before the fill and the open, so a refused user causes no file to be read and no
    // window to appear.
    if (checked_ && !granted(window_)) return kLevelFatal;
    if (fill_) fill_(rows_);
    window_.open();
    // Ties the manager's cancel control to ?Close, so a window definition used with this class
    // needs a control of that name.
    setCancelControl(window_.control("?Close").index());
    return kLevelBenign;
  }

 protected:
  // Declared ahead of view_, which is built over it: members are constructed in the order of
  // declaration. Derived managers read the chosen row from here.
  rt::OrderedList<Row> rows_;

 private:
  rt::ListAdapter<Row> view_;
  Fill fill_;
  bool checked_;
};

// A window of a sibling library that shows its caption and one line of text, and closes. With
// `checked`, as a browse.
void infoWindow(const char* definition, const char* procedure, const char* caption,
                const std::string& line, bool checked = false) {
  // Definitions are built once and shared by all threads. The lock covers only the lookup and the
  // building, since a map entry does not move when others are added and `def` therefore stays
  // valid after the lock is released.
  static std::mutex definitionsMutex;
  static std::map<std::string, rt::WindowDef> definitions;
  const rt::WindowDef* def;
  {
    std::lock_guard lock(definitionsMutex);
    auto& d = definitions[definition];
    // An empty name marks an entry that the lookup has just created. The caption of the first call
    // is kept for that definition, while the line of text is new for each call.
    if (d.name.empty()) {
      d = {definition,
           caption,
           200,
           80,
           "MS Sans Serif",
           {rt::text("LOC:TEXTO", 60), rt::button("?Close", "&Cerrar")}};
    }
    def = &d;
  }
  rt::Window window(*def, procedure);
  rt::TextVariable text(255, line);
  window.bind("LOC:TEXTO", text);
  struct Manager : WindowManager {
    Manager(rt::Window& window, bool checked) : WindowManager(window), checked_(checked) {}
    int init() override {
      if (checked_ && !granted(window_)) return kLevelFatal;
      window_.open();
      setCancelControl(window_.control("?Close").index());
      return kLevelBenign;
    }
    bool checked_;
  } manager(window, checked);
  runWindow(manager);
}

}  // namespace

void TUSBE_BRWARH() {
  static const rt::WindowDef def = {
      "tusbe$brwarh",
      "Archivos Instalados",
      300,
      220,
      "MS Sans Serif",
      {rt::prompt("Compañía :"), rt::text("GLO:COMPANIA", 20), rt::prompt("Aplicación :"),
       rt::text("GLO:APLICACION", 12), rt::list("QARH", {{"Archivo", 5}, {"Ubicacion", 60}}),
       rt::button("?Close", "&Cerrar")}};
  rt::Window window(def, "Tusbe:BrwARH");
  window.bind("GLO:COMPANIA", values().gloCompania);
  window.bind("GLO:APLICACION", values().gloAplicacion);
  BrowseWindow<store::ArhRecord> manager(
      window, "QARH",
      {[](const store::ArhRecord& r) { return r.archivo; },
       [](const store::ArhRecord& r) { return r.ubicacion; }},
      [](rt::OrderedList<store::ArhRecord>& rows) {
        // Both sides of the later comparison are in upper case, so a company entered as "abc"
        // matches records stored as "ABC".
        std::string company = upper(rtrim(values().gloCompania.get()));
        std::string application = upper(rtrim(values().gloAplicacion.get()));
        store::File<store::ArhRecord> arh;
        store::ArhRecord from;
        from.compania = company;
        from.aplicacion = application;
        arh.set(from);
        for (store::ArhRecord r; arh.next(r);) {
          // Reading starts at the company and application and stops at the first record of another
          // pair, which relies on the file returning each pair's records together. With records
          // A/X/1, A/X/2 and A/Y/1 and the pair A/X, three are read and two are listed.
          if (upper(r.compania) != company || upper(r.aplicacion) != application) break;
          rows.append(r);
        }
      },
      true);
  runWindow(manager);
}

void TUSBE_BRWBAT() {
  infoWindow("tusbe$brwbat", "Tusbe:BrwBAT", "Procesos Definidos por Usuario",
             "No hay procesos definidos por el usuario");
}

void WIRA_CONFIG() {
  static const rt::WindowDef def = {
      "wira$config",
      "Archivos del Sistema",
      320,
      220,
      "MS Sans Serif",
      {rt::list("QVRF", {{"Archivo", 6}, {"Descripcion", 40}, {"Declaracion", 60}}),
       rt::button("?Close", "&Cerrar")}};
  rt::Window window(def, "Wira:Config");
  BrowseWindow<store::VrfRecord> manager(
      window, "QVRF",
      {[](const store::VrfRecord& r) { return r.archivo; },
       [](const store::VrfRecord& r) { return r.descripcion; },
       [](const store::VrfRecord& r) { return r.declaracion; }},
      [](rt::OrderedList<store::VrfRecord>& rows) {
        store::File<store::VrfRecord> vrf;
        // Starts from an empty record and has no stop test, so the list takes what the file
        // returns up to its end.
        vrf.set(store::VrfRecord{});
        for (store::VrfRecord r; vrf.next(r);) rows.append(r);
      },
      true);
  runWindow(manager);
}

void WIRA_BRWPLT() {
  infoWindow("wira$brwplt", "Wira:BrwPLT", "Políticas", "Políticas de la suite");
}

void KOP_BRWTHY(std::string_view procedure) {
  // The caller's name only goes into the text; the access check is made for Kop:BrwTHY itself.
  infoWindow("kop$brwthy", "Kop:BrwTHY", "Registro de Ayuda",
             "Ayuda registrada para " + std::string(procedure), true);
}

namespace {

// One entry of a help index: "ORDER LEVEL PROCEDURE CAPTION".
struct HelpTopic {
  std::string shown;  // the caption, indented by its level
  std::string caption;
  std::string procedure;
};

// The result ends in a backslash so that a file name can be appended directly: "C:\AYUDA" becomes
// "C:\AYUDA\". A blank GLO:PATHAYUDA falls back to the current folder.
std::string helpFolder() {
  std::string folder(rtrim(values().gloPathayuda.get()));
  if (folder.empty()) folder = currentFolder();
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

// A colon cannot stand in a Windows file name, so "Kop:BrwTHY" is looked up as "Kop_BrwTHY.idx".
std::string helpIndexOf(std::string_view procedure) {
  return helpFolder() + replaceAll(rtrim(procedure), ":", "_") + ".idx";
}

// The entries of the help index the help generator wrote for `procedure`; false when there is
// none to read.
bool readHelpIndex(std::string_view procedure, rt::OrderedList<HelpTopic>& topics) {
  TextFile index;
  if (!index.open(helpIndexOf(procedure), TextFile::Access::kRead)) return false;
  std::string line;
  // An empty file still counts as an index, one without topics.
  if (!index.readLine(line)) return true;  // the title
  while (index.readLine(line)) {
    // Finds the first three blanks; a line with fewer is skipped. In "1 2 Kop:BrwTHY Registro de
    // Ayuda" they are at 1, 3 and 14, which gives level 2, the procedure between the last two, and
    // a caption that keeps its own blanks.
    std::size_t level = line.find(' ');
    std::size_t name = level == std::string::npos ? level : line.find(' ', level + 1);
    std::size_t caption = name == std::string::npos ? name : line.find(' ', name + 1);
    if (caption == std::string::npos) continue;
    int depth = std::atoi(line.substr(level + 1, name - level - 1).c_str());
    HelpTopic topic;
    topic.caption = line.substr(caption + 1);
    topic.procedure = line.substr(name + 1, caption - name - 1);
    // Three blanks for each level below the first, so level 2 is indented by 3. The max keeps
    // level 0, which is also what atoi gives for text that is no number, from turning into a huge
    // unsigned length.
    topic.shown =
        std::string(static_cast<std::size_t>(std::max(depth - 1, 0)) * 3, ' ') + topic.caption;
    topics.append(std::move(topic));
  }
  return true;
}

}  // namespace

void KOP_TREEAYUDA(std::string_view procedure) {
  static const rt::WindowDef def = {
      "kop$treeayuda",
      "Buscar Ayuda",
      220,
      240,
      "MS Sans Serif",
      {rt::text("LOC:TEXTO", 60), rt::list("QTEMAS", {{"Tema", 40}}), rt::button("?Open", "&Abrir"),
       rt::button("?Close", "&Cerrar")}};
  struct Manager : BrowseWindow<HelpTopic> {
    using BrowseWindow::BrowseWindow;
    int init() override {
      // The result can be dropped because this window is built without `checked`, and the base
      // init then has no path that refuses.
      BrowseWindow::init();
      if (!rows_.empty()) window_.control("?QTEMAS").selectRow(1);
      return kLevelBenign;
    }
    int takeAccepted(const rt::Event& event) override {
      if (int r = BrowseWindow::takeAccepted(event); r != kLevelBenign) return r;
      // Accepting a row in the list does the same as pressing ?Open.
      if (event.control != window_.control("?Open").index() &&
          event.control != window_.control("?QTEMAS").index()) {
        return kLevelBenign;
      }
      auto chosen = rows_.get(static_cast<std::size_t>(window_.control("?QTEMAS").selectedRow()));
      // The procedure name becomes a topic name by the same colon rule as the index files.
      if (chosen) showHelpTopic(replaceAll(chosen->procedure, ":", "_"), chosen->caption);
      return kLevelBenign;
    }
  };
  rt::Window window(def, "Kop:TreeAyuda");
  // An own copy, which the fill below captures by reference; both it and `text` live until
  // runWindow returns.
  const std::string caller(rtrim(procedure));
  rt::TextVariable text(255);
  window.bind("LOC:TEXTO", text);
  Manager manager(window, "QTEMAS", {[](const HelpTopic& t) { return t.shown; }},
                  [&](rt::OrderedList<HelpTopic>& rows) {
                    // The call adds the topics to `rows` as well as choosing the message. The fill
                    // runs before the window opens, so the text is already set when it appears.
                    text.set(readHelpIndex(caller, rows)
                                 ? "Temas de ayuda de " + caller
                                 : "No hay índice de ayuda de " + caller +
                                       ": escríbalo con Generar Ayuda sobre...");
                  });
  runWindow(manager);
}

// Writes the title and one line per topic, replacing any earlier index of the procedure. The order
// and the procedure name must contain no blanks, because readHelpIndex splits at the first three.
// Nothing is returned: the outcome goes to the transcript and to a notice.
void KOP_GENAYUDA(std::string_view title, std::string_view procedure,
                  const std::vector<HelpRow>& rows) {
  std::string folder = helpFolder();
  std::string index = helpIndexOf(procedure);
  // The help folder is made when it is missing, as the help generator owns it.
  if (auto native = toNativePath(folder)) {
    // An error here is not reported by itself; if the folder cannot be used, creating the index
    // fails below.
    std::error_code ignored;
    std::filesystem::create_directories(*native, ignored);
  }
  TextFile out;
  bool written = out.create(index);
  if (written) {
    written = out.writeLine(rtrim(title));
    for (const auto& row : rows) {
      // After the first failed line the remaining ones are not attempted.
      written = written && out.writeLine(row.order + " " + std::to_string(row.level) + " " +
                                         std::string(rtrim(row.procedure)) + " " +
                                         std::string(rtrim(row.text)));
    }
    // close stands first so that it runs even after a failed write, and its own failure also
    // counts as not written.
    written = out.close() && written;
  }
  rt::Transcript::write("genayuda " + rt::quoted(rtrim(title)) + " " + std::string(procedure) +
                        " " + std::to_string(rows.size()) + " -> " +
                        (written ? index : "no se pudo escribir " + index));
  rt::Runtime::notice({"Kop:GenAyuda", "Generar Ayuda",
                       written
                           ? "Ayuda generada: " + std::to_string(rows.size()) + " temas en " + index
                           : "No se pudo escribir el índice de ayuda " + index});
}

// One record per thread: the row chosen in FANU1_SLCBDG must be read on the thread that ran the
// window, and the next choice on that thread overwrites it.
store::BdgRecord& bdgBuffer() {
  static PerThread<store::BdgRecord> buffer;
  return buffer.get();
}

void FANU1_SLCBDG() {
  static const rt::WindowDef def = {
      "fanu1$slcbdg",
      "Selección de Bodegas",
      220,
      200,
      "MS Sans Serif",
      {rt::list("QBDG", {{"Bodega", 2}, {"Nombre", 40}}), rt::button("?Select", "&Seleccionar"),
       rt::button("?Close", "&Cancelar")}};
  struct Manager : BrowseWindow<store::BdgRecord> {
    using BrowseWindow::BrowseWindow;
    int init() override {
      // Taken before the window opens, so the choice between selecting and browsing rests on the
      // request as it stood at the call.
      request = globalRequest();
      BrowseWindow::init();
      // Only a selection request may choose; any other request browses.
      if (request != kSelectRecord) window_.control("?Select").hide();
      return kLevelBenign;
    }
    int takeAccepted(const rt::Event& event) override {
      if (int r = BrowseWindow::takeAccepted(event); r != kLevelBenign) return r;
      int list = window_.control("?QBDG").index();
      // Accepting a row in the list chooses it only under a selection request; when browsing it
      // has no effect here.
      bool choose = event.control == window_.control("?Select").index() ||
                    (event.control == list && request == kSelectRecord);
      if (!choose) return kLevelBenign;
      auto row = rows_.get(static_cast<std::size_t>(window_.control("?QBDG").selectedRow()));
      // Without a selected row the window stays open and the buffer keeps its earlier content.
      if (!row) return kLevelBenign;
      // The row and the response are stored before the close is posted, so both are in place when
      // the window ends. Closing without a choice leaves the buffer untouched.
      bdgBuffer() = *row;
      response = kRequestCompleted;
      postClose();
      return kLevelNotify;
    }
  };
  rt::Window window(def, "Fanu1:SlcBDG");
  Manager manager(window, "QBDG",
                  {[](const store::BdgRecord& r) { return r.bodega; },
                   [](const store::BdgRecord& r) { return r.nombre; }},
                  [](rt::OrderedList<store::BdgRecord>& rows) {
                    store::File<store::BdgRecord> bdg;
                    bdg.set(store::BdgRecord{});
                    for (store::BdgRecord r; bdg.next(r);) rows.append(r);
                  });
  runWindow(manager);
}

int O_LASTDAY(Date date) {
  // An empty date has no month to look up and gives 0, which no real month can return.
  return date.empty() ? 0 : lastDayOfMonth(date.year(), date.month());
}

}  // namespace tavo::suite
