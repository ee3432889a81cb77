/*
 * Answers the suite's security questions from the database and runs its security, help and
 * calendar windows. The lookups trim their arguments and turn a failed read into a refusal or an
 * empty answer. Each window is an rt::Window with a WindowManager subclass built on it and driven
 * by runWindow: init fills and opens it, and the take methods answer its events. The security
 * window reads through LEERSCC and writes the same records through Access, so both must build the
 * key alike.
 */
#include "suite/framework.h"

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/text_file.h"
#include "runtime/ordered_list.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/file_manager.h"
#include "suite/shared_values.h"
#include "suite/window_manager.h"

namespace tavo::suite {

// Grants access if the user has a record for this procedure or, failing that, one for "*", which
// covers the whole application. A blank procedure or user is refused without a lookup, and a read
// that fails for whatever reason refuses too.
bool O_VERIFI(std::string_view procedure, std::string_view application, std::string_view user) {
  if (isBlank(procedure) || isBlank(user)) return false;
  store::File<store::ZacRecord> zac;
  store::ZacRecord grant;
  grant.aplicacion = upper(rtrim(application));
  grant.usuario = upper(rtrim(user));
  grant.procedimiento = upper(rtrim(procedure));
  if (zac.fetch(grant) == store::Status::kOk) return true;
  // Application and user stay as they are, so the wildcard reaches no further than this user in
  // this application.
  grant.procedimiento = "*";
  return zac.fetch(grant) == store::Status::kOk;
}

std::string LEERSPR(std::string_view procedure, std::string_view application) {
  store::File<store::ZspRecord> zsp;
  store::ZspRecord record;
  record.aplicacion = upper(rtrim(application));
  record.procedimiento = upper(rtrim(procedure));
  // A missing record and a failed read both give an empty string, which a caller can't tell from a
  // record whose seguridad is empty.
  if (zsp.fetch(record) != store::Status::kOk) return {};
  return record.seguridad;
}

std::string LEERSCC(std::string_view group, std::string_view control, std::string_view procedure,
                    std::string_view application) {
  store::File<store::ZscRecord> zsc;
  store::ZscRecord record;
  record.aplicacion = upper(rtrim(application));
  record.procedimiento = upper(rtrim(procedure));
  record.grupo = upper(rtrim(group));
  // Unlike the other key parts the control keeps its case, and SecurityWindow::save writes it that
  // way too.
  record.control = std::string(rtrim(control));
  if (zsc.fetch(record) != store::Status::kOk) return "  ";
  // The position tells the two settings apart: noejec comes first and ver second, so "1" with an
  // empty ver gives "1 ". Without a record the answer is two blanks, which reads as no restriction
  // set.
  return pad(record.noejec, 1) + pad(record.ver, 1);
}

// ---------------------------------------------------------------------------------------------
// The security definition window.

namespace {

struct ControlSecurity {
  std::string control;
  std::string noejec;
  std::string ver;
};

const rt::WindowDef& securityWindow() {
  static const rt::WindowDef def = {
      "zul$zul045",
      "Seguridad por Control",
      260,
      200,
      "MS Sans Serif",
      {
          rt::prompt("Procedimiento :"),
          rt::text("ZUL:PROCESO", 25),
          rt::prompt("Grupo :"),
          rt::entry("LOC:GRUPO", 4).tipped("Grupo de usuarios"),
          rt::list("QSCC", {{"Control", 41}, {"No Ejecuta", 10}, {"Ver", 4}}),
          rt::prompt("No Ejecuta :"),
          rt::entry("LOC:NOEJEC", 1)
              .tipped("1: ocultar o deshabilitar; 2: deshabilitar al cambiar"),
          rt::prompt("Ver :"),
          rt::entry("LOC:VER", 1).tipped("D: deshabilitar"),
          rt::button("?Save", "&Guardar"),
          rt::button("?Close", "&Cerrar"),
      }};
  return def;
}

// Edits the security of a caller's controls for one group at a time. Records are read into rows_,
// the selected row is copied into the two entry fields, and saving writes those fields back to
// that row's record.
class SecurityWindow : public WindowManager {
 public:
  // The procedure is the one in ZUL:PROCESO now, kept until the window closes: other windows that
  // open meanwhile put their own names there.
  SecurityWindow(rt::Window& window, const std::vector<std::string>& controls)
      : WindowManager(window), controls_(controls) {
    procedure_.set(values().zulProceso.get());
    window.bind("ZUL:PROCESO", procedure_);
    window.bind("LOC:GRUPO", group_);
    window.bind("LOC:NOEJEC", noejec_);
    window.bind("LOC:VER", ver_);
    window.bindList("QSCC", view_);
  }

  int init() override {
    group_.set(values().zulGrupo.get());
    window_.open();
    setCancelControl(window_.control("?Close").index());
    load();
    return kLevelBenign;
  }

  int takeAccepted(const rt::Event& event) override {
    // The base class goes first; if it answers anything but benign, the event is finished and
    // nothing is loaded or saved here.
    if (int r = WindowManager::takeAccepted(event); r != kLevelBenign) return r;
    auto list = window_.control("?QSCC");
    // The group is part of the record key, so a new group needs every row read again.
    if (event.control == window_.control("?LOC:GRUPO").index()) {
      load();
    } else if (event.control == window_.control("?Save").index()) {
      update();
      // save finds the control's name in rows_, so it must run before load clears and rebuilds
      // them.
      save(list.selectedRow());
      load();
    }
    return kLevelBenign;
  }

  int takeNewSelection(const rt::Event& event) override {
    // A row outside the list leaves the entry fields as they were.
    if (auto row = rows_.get(static_cast<std::size_t>(event.row))) {
      noejec_.set(row->noejec);
      ver_.set(row->ver);
    }
    return kLevelBenign;
  }

 private:
  void load() {
    rows_.clear();
    for (const auto& control : controls_) {
      // One lookup for each control. The two-character answer is split by position and its blanks
      // trimmed, so "1 " becomes "1" and an empty ver.
      std::string security =
          LEERSCC(group_.get(), control, procedure_.get(), values().zulAplicacion.get());
      rows_.append({control, std::string(rtrim(security.substr(0, 1))),
                    std::string(rtrim(security.substr(1, 1)))});
    }
  }

  void save(int row) {
    auto entry = rows_.get(static_cast<std::size_t>(row));
    // Without a selected row there is no control to save for.
    if (!entry) return;
    // A refused write is reported through the file's manager, as every data-file error.
    Access<store::ZscRecord> zsc;
    store::ZscRecord record;
    record.aplicacion = upper(rtrim(values().zulAplicacion.get()));
    record.procedimiento = upper(rtrim(procedure_.get()));
    record.grupo = upper(rtrim(group_.get()));
    record.control = entry->control;
    // tryFetch, because a control without a record is the normal case the first time and must not
    // be reported as an error. It also fills the record with the stored values, so the typed ones
    // have to be set after it.
    bool exists = zsc.tryFetch(record);
    record.noejec = upper(noejec_.get());
    record.ver = upper(ver_.get());
    if (exists) {
      zsc.update(record);
    } else {
      zsc.insert(record);
    }
  }

  // The caller's own vector, not a copy: it must outlive this object. ZUL045 keeps to that by
  // returning only after runWindow.
  const std::vector<std::string>& controls_;
  rt::TextVariable procedure_{25};
  rt::TextVariable group_{4};
  rt::TextVariable noejec_{1};
  rt::TextVariable ver_{1};
  rt::OrderedList<ControlSecurity> rows_;
  // Built from rows_, which must therefore be declared before it. The functions follow the column
  // order of QSCC: control, noejec, ver.
  rt::ListAdapter<ControlSecurity> view_{rows_,
                                         {[](const ControlSecurity& c) { return c.control; },
                                          [](const ControlSecurity& c) { return c.noejec; },
                                          [](const ControlSecurity& c) { return c.ver; }}};
};

// ---------------------------------------------------------------------------------------------
// The help window.

// The longest help text shown; a longer one is cut there.
constexpr std::size_t kHelpTextWidth = 32000;

const rt::WindowDef& helpWindow() {
  static const rt::WindowDef def = {"zul$ayuda",
                                    "Ayuda",
                                    300,
                                    220,
                                    "MS Sans Serif",
                                    {
                                        rt::text("LOC:TEXTO", 80).asTextView(),
                                        rt::button("?Close", "&Cerrar"),
                                    }};
  return def;
}

// The caption the user knows the topic by: that of the open window of the procedure asking, as
// its own help key asks from it; else the topic's name.
std::string topicCaption(std::string_view procedure, const std::string& topic) {
  // The first match in the runtime's order wins. A window of the procedure with a blank caption is
  // passed over, so another one of the same procedure can still give the name.
  for (const auto& window : rt::Runtime::openWindows()) {
    std::string caption(rtrim(window->caption()));
    if (sameName(window->procedure(), rtrim(procedure)) && !caption.empty()) return caption;
  }
  return topic;
}

// Shows one help topic, read from a text file named after it in the folder that gloPathayuda
// holds.
class HelpWindow : public WindowManager {
 public:
  HelpWindow(rt::Window& window, std::string topic, std::string caption)
      : WindowManager(window), topic_(std::move(topic)), caption_(std::move(caption)) {
    window.bind("LOC:TEXTO", text_);
  }

  int init() override {
    load();
    window_.setCaption("Ayuda: " + caption_);
    window_.open();
    setCancelControl(window_.control("?Close").index());
    return kLevelBenign;
  }

 private:
  void load() {
    std::string folder(rtrim(values().gloPathayuda.get()));
    std::string shown;
    // Help texts are the suite's text files: Windows-1252 unless they are UTF-8.
    TextFile file;
    if (!folder.empty()) {
      // The folder may be set with or without its final backslash; the topic's name is joined
      // directly after it.
      if (folder.back() != '\\') folder += '\\';
      if (file.open(folder + topic_ + ".txt", TextFile::Access::kRead)) {
        // The separator is added only once there is text, so lines are joined without a trailing
        // break and blank lines at the start of the file disappear.
        for (std::string line; file.readLine(line);) shown += (shown.empty() ? "" : "\n") + line;
      }
    }
    // Covers an unset folder, a file that can't be opened and one with nothing but blank lines.
    if (shown.empty()) shown = "No hay ayuda para el tema " + topic_;
    text_.set(shown);
  }

  std::string topic_;
  std::string caption_;
  rt::TextVariable text_{kHelpTextWidth};
};

// ---------------------------------------------------------------------------------------------
// The calendar picker.

struct CalendarDay {
  std::string day;
  std::string name;
};

const char* const kMonthNames[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                   "Mayo",       "Junio",   "Julio",     "Agosto",
                                   "Septiembre", "Octubre", "Noviembre", "Diciembre"};

const rt::WindowDef& calendarWindow() {
  static const rt::WindowDef def = {"zul$calendar",
                                    "Calendario",
                                    180,
                                    200,
                                    "MS Sans Serif",
                                    {
                                        rt::prompt("Fecha :"),
                                        rt::dateEntry("LOC:FECHA").tipped("Fecha elegida"),
                                        rt::text("LOC:MES", 20),
                                        rt::list("QDIAS", {{"Día", 4}, {"Nombre", 12}}).asMonth(),
                                        rt::button("?Previous", "Mes &Anterior"),
                                        rt::button("?Next", "Mes &Siguiente"),
                                        rt::button("?Ok", "&Aceptar"),
                                        rt::button("?Close", "&Cancelar"),
                                    }};
  return def;
}

// Picks a date from a month's list of days. picked_ is the one source: the month's title, the days
// and the selected row are all derived from it in fill, which must run again whenever the month
// may have changed.
class CalendarWindow : public WindowManager {
 public:
  CalendarWindow(rt::Window& window, Date date) : WindowManager(window) {
    // fill needs a real month and year, so an empty date starts at today.
    picked_.set(date.empty() ? Date::today() : date);
    window.bind("LOC:FECHA", picked_);
    window.bind("LOC:MES", month_);
    window.bindList("QDIAS", view_);
  }

  int init() override {
    fill();
    window_.open();
    setCancelControl(window_.control("?Close").index());
    setOkControl(window_.control("?Ok").index());
    return kLevelBenign;
  }

  int takeAccepted(const rt::Event& event) override {
    // Done before the base class handles the button, since its answer can end this method before
    // anything below runs.
    if (event.control == window_.control("?Ok").index()) update();
    if (int r = WindowManager::takeAccepted(event); r != kLevelBenign) return r;
    if (event.control == window_.control("?Previous").index()) {
      moveMonths(-1);
    } else if (event.control == window_.control("?Next").index()) {
      moveMonths(1);
    } else if (event.control == window_.control("?LOC:FECHA").index()) {
      // A cleared date has no month to show, so today takes its place before fill uses it.
      if (picked_.get().empty()) picked_.set(Date::today());
      fill();
    }
    return kLevelBenign;
  }

  int takeNewSelection(const rt::Event& event) override {
    Date d = picked_.get();
    // The list has one row for each day, starting at 1, so the row number is the day: row 17 picks
    // the 17th. The month stays the same and needs no refill; a row that makes no valid date
    // changes nothing.
    if (auto day = Date::fromDayMonthYear(event.row, d.month(), d.year())) picked_.set(*day);
    return kLevelBenign;
  }

  Date picked() const { return picked_.get(); }

 private:
  void moveMonths(int delta) {
    Date d = picked_.get();
    int month = d.month() + delta, year = d.year();
    // Carries into the next or previous year, which is enough for steps of one month: December
    // 2025 plus 1 gives month 13, hence January 2026.
    if (month < 1) month = 12, --year;
    if (month > 12) month = 1, ++year;
    // Keeps the day within the new month: from 31 January 2026, one month on gives min(31, 28), so
    // 28 February. The original day is not remembered, and the next step gives 28 March.
    int day = std::min(d.day(), lastDayOfMonth(year, month));
    if (auto moved = Date::fromDayMonthYear(day, month, year)) picked_.set(*moved);
    fill();
  }

  void fill() {
    Date d = picked_.get();
    month_.set(std::string(kMonthNames[d.month() - 1]) + " " + std::to_string(d.year()));
    days_.clear();
    // Dereferenced without a test, which relies on picked_ not being empty.
    Date first = *Date::fromDayMonthYear(1, d.month(), d.year());
    for (int day = 1; day <= lastDayOfMonth(d.year(), d.month()); ++day) {
      // Day numbers run one a day, so the weekday follows from the first of the month.
      int weekday = static_cast<int>((first.serial() + day - 1 + kMondayOffset) % 7);
      // Row n must hold day n, because takeNewSelection and the selection below use the two as the
      // same number.
      days_.append({(day < 10 ? "0" : "") + std::to_string(day), rt::kWeekdayNames[weekday]});
    }
    window_.control("?QDIAS").selectRow(d.day());
  }

  // The weekday of serial 0 counted from Monday, found once from a known Monday.
  static inline const long kMondayOffset = [] {
    Date monday = *Date::fromDayMonthYear(5, 1, 2026);  // a Monday
    // Chosen so that a Monday gets index 0 in the weekday names. If the Monday's serial leaves 3
    // when divided by 7, the offset is 4 and (3 + 4) % 7 is 0. The outer remainder turns 7 into 0
    // when the serial divides evenly.
    return static_cast<long>((7 - monday.serial() % 7) % 7);
  }();

  rt::DateVariable picked_;
  rt::TextVariable month_{20};
  rt::OrderedList<CalendarDay> days_;
  rt::ListAdapter<CalendarDay> view_{
      days_,
      {[](const CalendarDay& c) { return c.day; }, [](const CalendarDay& c) { return c.name; }}};
};

}  // namespace

void ZUL045(const std::vector<std::string>& controls,
            const std::vector<std::pair<std::string, std::string>>& /*fields*/) {
  rt::Window window(securityWindow(), "Zul:Zul045");
  SecurityWindow manager(window, controls);
  runWindow(manager);
}

void O_TRAERTF(std::string_view topic, std::string_view procedure, std::string_view /*module*/,
               std::string_view /*application*/) {
  std::string name(rtrim(topic));
  // Looked up before the help window is made, while the asking procedure's window is among the
  // open ones.
  std::string caption = topicCaption(procedure, name);
  rt::Window window(helpWindow(), "Zul:Ayuda");
  HelpWindow manager(window, name, caption);
  runWindow(manager);
}

// The same window as O_TRAERTF opens, for a caller that already knows the caption and needs no
// search.
void showHelpTopic(std::string_view topic, std::string_view caption) {
  rt::Window window(helpWindow(), "Zul:Ayuda");
  HelpWindow manager(window, std::string(rtrim(topic)), std::string(rtrim(caption)));
  runWindow(manager);
}

Date O_CALENDAR(Date date) {
  rt::Window window(calendarWindow(), "Zul:Calendario");
  CalendarWindow manager(window, date);
  int response = runWindow(manager);
  // The picked date counts only if the window ended with its request completed. Otherwise the
  // caller gets back the date it passed, even an empty one, and not the today shown in its place.
  return response == kRequestCompleted ? manager.picked() : date;
}

}  // namespace tavo::suite
