// TAVO:BRWINI and TAVO:FRMINI, the installation INI editor: the file's lines in a list, and the
// form that adds, changes or deletes one line.
//
// The list GLO:QTX holds the lines the user edits, each editor its own, so that two editors open
// at once edit two files; the comment lines stay with the editor (ini_comments.h) and go back at
// their places when the file is written. Lines are never cut, on reading or on writing; only what
// is typed in the form is limited to the width of QTX:LINE. A line the user did not change goes
// back in the very bytes it was read in, trailing blanks and bytes its encoding could not say
// included.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "filetools/ini_comments.h"
#include "frame/chosen_path.h"
#include "frame/framed_window.h"
#include "frame/progress.h"
#include "module/exports.h"
#include "module/window_procedures.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "platform/threads.h"
#include "runtime/ordered_list.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/select_file_class.h"
#include "suite/shared_values.h"

extern "C" TAVO_API void TAVO_BRWINI(void);
extern "C" TAVO_API void TAVO_FRMINI(void);

namespace tavo::filetools {

namespace {

const rt::WindowDef& iniBrowseWindow() {
  static const rt::WindowDef def = {"tavo$tavo010",
                                    "Ini de Instalacion",
                                    330,
                                    250,
                                    "MS Sans Serif",
                                    {
                                        rt::prompt("Ubicacion del *.Ini :"),
                                        rt::entry("GLO:PTHFILES", 60),
                                        rt::button("?LookupFile", "..."),
                                        rt::list("GLO:QTX", {{"Linea", 255}}),
                                        rt::button("?Button5", "Insertar"),
                                        rt::button("?Button1", "Cambiar"),
                                        rt::button("?Button6", "Borrar"),
                                        rt::button("?Button2", "Aceptar Cambios"),
                                        rt::button("?Close", "Salir"),
                                        rt::progress("GLO:TREG"),
                                    }};
  return def;
}

const rt::WindowDef& iniFormWindow() {
  static const rt::WindowDef def = {"tavo$tavo009",
                                    "Cambiar Ini de Instalacion ",
                                    330,
                                    80,
                                    "MS Sans Serif",
                                    {
                                        rt::text("GLO:PTHFILES", 60),
                                        rt::prompt("Entrada :"),
                                        rt::entry("QTX:LINE", 255),
                                        rt::button("?Button2", "Aceptar"),
                                        rt::button("?Close", "Cancelar"),
                                    }};
  return def;
}

// A line of GLO:QTX.
struct QtxEntry {
  std::string line;  // QTX:LINE
};

// An editor's lines, and the list's entry buffer QTX:LINE, which the form edits.
struct IniLines {
  rt::OrderedList<QtxEntry> list;
  rt::TextVariable line{255};
};

// Between the editor and the form it runs on its own thread: the editor's lines and its
// GLO:PTHFILES, which the form shows; the entry the editor fetched last (the form's current entry,
// and its whole line); and whether the form added or removed a line, which moves the comments the
// editor keeps.
struct FormStep {
  enum class Did { kNothing, kAppended, kRemoved };
  IniLines* lines = nullptr;  // none for a form opened by itself
  std::string path;
  std::size_t current = 0;  // from 1; 0 for none
  std::string fetched;
  Did did = Did::kNothing;
};

FormStep& formStep() {
  static PerThread<FormStep> step;
  return step.get();
}

struct LineView : rt::ListSource {
  explicit LineView(const rt::OrderedList<QtxEntry>& list) : list_(list) {}
  std::size_t rowCount() const override { return list_.count(); }
  std::string cell(std::size_t row, std::size_t) const override {
    std::string line;
    list_.read(row + 1, [&](const QtxEntry& e) { line = e.line; });
    return line;
  }
  unsigned long long version() const override { return list_.version(); }

 private:
  const rt::OrderedList<QtxEntry>& list_;
};

const module::WindowProcedure& kBrowseProcedure = module::registerProcedure({
    .exportName = "TAVO:BRWINI",
    .procedureName = "Tavo:BrwINI",
    .window = iniBrowseWindow,
    .securedControls = {"?glo:pthfiles", "?LookupFile", "?Button5", "?Button1", "?Button6",
                        "?Button2", "?Close"},
    .entry = TAVO_BRWINI,
});

const module::WindowProcedure& kFormProcedure = module::registerProcedure({
    .exportName = "TAVO:FRMINI",
    .procedureName = "Tavo:FrmINI",
    .window = iniFormWindow,
    .securedControls = {"?QTX:LINE", "?Button2", "?Close"},
    .entry = TAVO_FRMINI,
});

class IniBrowse : public frame::FramedWindow {
 public:
  IniBrowse() : FramedWindow(kBrowseProcedure) {
    window().bind("GLO:PTHFILES", pthFiles_);
    window().bindList("GLO:QTX", view_);
  }

 protected:
  void beforeOpen() override {
    cancelWith("?Close");
    registry_.emplace();
  }

  int ask() override {
    pthFiles_.set(settings::defaultInstallationIniPath());
    load();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    int result = FramedWindow::takeAccepted(event);
    if (result != suite::kLevelBenign) return result;
    if (is(event, "?LookupFile")) {
      chooseFile();
    } else if (is(event, "?Button5")) {
      update();
      runForm(suite::kInsertRecord);
      reset();
    } else if (is(event, "?Button1") || is(event, "?Button6")) {
      // With no row selected there is no line to change or delete.
      if (!fetchSelected()) return result;
      update();
      runForm(is(event, "?Button1") ? suite::kChangeRecord : suite::kDeleteRecord);
      reset();
    } else if (is(event, "?Button2")) {
      update();
      if (lines_.list.empty()) {
        tell("Cola de archivos no creada", rt::Icon::kQuestion);
        window().control("?GLO:PTHFILES").focus();
        return suite::kLevelNotify;
      }
      // A file that cannot be replaced is said, and the window stays open with the changes.
      if (!write()) return suite::kLevelNotify;
      reset();
      postClose();
    }
    return result;
  }

  void closing() override { registry_.reset(); }

 private:
  void chooseFile() {
    update();
    suite::SelectFileClass dialog;
    dialog.init("Buscar Archivo");
    dialog.setMask("Zul.Ini", "*.ini");
    if (!frame::takeChosenPath(pthFiles_, dialog.ask(procedureName()), procedureName())) return;
    reset();
    load();
    reset();
  }

  // Reads the file GLO:PTHFILES names into the list, its comments aside; a file that cannot be
  // opened gives an empty list. The file is the one "Aceptar Cambios" writes, whatever becomes
  // of GLO:PTHFILES and of the suite's GLO:OUPUT meanwhile.
  void load() {
    lines_.list.clear();
    comments_.clear();
    bytesOfLines_.clear();
    loadedPath_ = rtrim(pthFiles_.get());
    suite::values().gloOuput.set(loadedPath_);
    TextFile file;
    bool opened = file.open(loadedPath_);
    // The file is written back in the encoding it came in, so that nothing of it is lost.
    loadedEncoding_ = opened ? file.encoding() : Encoding::kWindows1252;
    loadedWithByteOrderMark_ = opened && file.byteOrderMark();
    frame::Progress progress = startProgress(opened ? file.size() / 260 : 0);
    std::optional<std::string> last;
    for (std::string line; opened && file.readLine(line);) {
      progress.step();
      // The bytes of each line by the text the editor holds of it (a comment as read, any other
      // line without its trailing blanks), in file order.
      if (IniComments::isComment(line)) {
        bytesOfLines_[line].emplace_back(file.lineContentBytes());
        comments_.comment(std::move(line));
        continue;
      }
      comments_.editable();
      last = rtrim(line);
      bytesOfLines_[*last].emplace_back(file.lineContentBytes());
      lines_.list.append({*last});
    }
    file.close();
    // The buffer holds the line loaded last, as the form finds it on an insert.
    if (last) lines_.line.set(*last);
    progress.finish();
  }

  // Replaces the loaded file, atomically, by the list's lines and the comments at their places.
  // False, after saying why, when the file is read-only or is no plain file (a folder, a FIFO, a
  // device): it is then never opened for writing; or when writing it failed (a disk error, a full
  // disk): it is then as it was.
  bool write() {
    suite::values().gloOuput.set(loadedPath_);
    if (auto native = toNativePath(loadedPath_)) {
      switch (replaceRefusal(*native)) {
        case ReplaceRefusal::kReadOnly:
          tell("El archivo " + loadedPath_ + " es de solo lectura: no se escribe",
               rt::Icon::kExclamation);
          return false;
        case ReplaceRefusal::kNotAFile:
          tell(loadedPath_ + " no es un archivo: no se escribe", rt::Icon::kExclamation);
          return false;
        case ReplaceRefusal::kNone:
          break;
      }
    }
    std::vector<std::string> editable;
    for (const auto& entry : lines_.list.snapshot()) editable.emplace_back(rtrim(entry.line));
    const std::vector<std::string> lines = comments_.join(editable);
    TextFile file;
    bool stored = file.create(loadedPath_, loadedEncoding_, loadedWithByteOrderMark_);
    frame::Progress progress = startProgress(static_cast<long long>(lines.size()));
    std::map<std::string, std::deque<std::string>> untouched = bytesOfLines_;
    for (const auto& line : lines) {
      progress.step();
      // A line as it was loaded goes back in the bytes it was read in.
      auto found = untouched.find(line);
      if (found != untouched.end() && !found->second.empty()) {
        stored = file.writeLineBytes(found->second.front()) && stored;
        found->second.pop_front();
      } else {
        stored = file.writeLine(line) && stored;
      }
    }
    stored = file.close() && stored;
    progress.finish();
    if (!stored) {
      failedToWrite(loadedPath_);
    }
    return stored;
  }

  bool fetchSelected() {
    const int row = window().control("?GLO:QTX").selectedRow();
    auto entry = row > 0 ? lines_.list.get(static_cast<std::size_t>(row)) : std::nullopt;
    if (!entry) return false;
    lines_.line.set(entry->line);
    FormStep& step = formStep();
    step.current = static_cast<std::size_t>(row);
    step.fetched = entry->line;
    return true;
  }

  void runForm(int request) {
    FormStep& step = formStep();
    step.lines = &lines_;
    step.path = pthFiles_.get();
    step.did = FormStep::Did::kNothing;
    suite::globalRequest() = request;
    TAVO_FRMINI();
    step.lines = nullptr;
    if (step.did == FormStep::Did::kRemoved) comments_.removed(step.current);
    if (step.did == FormStep::Did::kAppended) comments_.appended();
  }

  rt::TextVariable pthFiles_{60};  // GLO:PTHFILES: the file, stored in no key
  IniLines lines_;                 // GLO:QTX and QTX:LINE
  LineView view_{lines_.list};
  IniComments comments_;
  std::map<std::string, std::deque<std::string>> bytesOfLines_;
  std::string loadedPath_;
  Encoding loadedEncoding_ = Encoding::kWindows1252;
  bool loadedWithByteOrderMark_ = false;
  // The registry ARH, open from the opening step to the closing step, never read.
  std::optional<store::File<store::ArhRecord>> registry_;
};

class IniForm : public frame::FramedWindow {
 public:
  IniForm() : FramedWindow(kFormProcedure) {
    path_.set(formStep().path);
    window().bind("GLO:PTHFILES", path_);
    window().bind("QTX:LINE", lines_.line);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  // A delete is only a question; its window never takes an event.
  int ask() override {
    if (request != suite::kDeleteRecord) return suite::WindowManager::ask();
    rt::MessageRequest question;
    question.text = "Borra Registir - Continua?";
    question.caption = rtrim(lines_.line.get());
    question.icon = rt::Icon::kExclamation;
    question.buttons = {rt::Button::kOk, rt::Button::kNo};
    question.defaultButton = rt::Button::kOk;
    question.procedure = procedureName();
    FormStep& step = formStep();
    if (rt::Runtime::message(question) == rt::Button::kOk && lines_.list.remove(step.current)) {
      step.did = FormStep::Did::kRemoved;
      response = suite::kRequestCompleted;
    }
    return suite::kLevelBenign;
  }

  int takeAccepted(const rt::Event& event) override {
    int result = FramedWindow::takeAccepted(event);
    if (result != suite::kLevelBenign) return result;
    if (!is(event, "?Button2")) return result;
    update();
    FormStep& step = formStep();
    std::string typed = lines_.line.get();
    if (request == suite::kChangeRecord) {
      // A line longer than the entry comes back whole when the user left it as shown.
      std::string line = fit(step.fetched, lines_.line.width()) == typed ? step.fetched : typed;
      lines_.list.put(step.current, {std::move(line)});
    } else if (request == suite::kInsertRecord) {
      lines_.list.append({std::move(typed)});
      step.did = FormStep::Did::kAppended;
    }
    response = suite::kRequestCompleted;
    postClose();
    return result;
  }

 private:
  rt::TextVariable path_{60};  // the editor's GLO:PTHFILES
  // The lines of the editor that runs the form, or the form's own when it was opened by itself.
  IniLines own_;
  IniLines& lines_ = formStep().lines ? *formStep().lines : own_;
};

}  // namespace

}  // namespace tavo::filetools

extern "C" TAVO_API void TAVO_BRWINI(void) {
  tavo::frame::runProcedure<tavo::filetools::IniBrowse>();
}
extern "C" TAVO_API void TAVO_FRMINI(void) {
  tavo::frame::runProcedure<tavo::filetools::IniForm>();
}
