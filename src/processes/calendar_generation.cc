// TAVO:WINGENCPR, the annual calendar generation: one period per month of a date range into the
// inventory calendar and, on request, the accounting and self-assessment calendars.
#include "frame/framed_window.h"
#include "frame/progress.h"
#include "module/exports.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "processes/calendar_periods.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/file_manager.h"
#include "suite/framework.h"
#include "suite/shared_values.h"
#include "suite/siblings.h"

// Shows a window that asks for a warehouse, a date range and options, then writes one record per
// calendar period into CAI and, if ticked, CPC and CAT. The exported function runs the window
// class, whose ask() fills in defaults and whose takeAccepted() answers each control. The OK
// button leads to generate(), which takes its periods from calendarPeriods and ends with a notice
// of the result. The warehouse code passes between this window and the selection list through the
// shared bdgBuffer().
extern "C" TAVO_API void TAVO_WINGENCPR(void);

namespace tavo::processes {

namespace {

const rt::WindowDef& calendarGenerationWindow() {
  // Built once, on the first call, and shared by later windows. The LOC: names are the keys under
  // which the constructor binds its variables, so a renamed one must change in both places.
  static const rt::WindowDef def = {
      "tavo$tavo008",
      "Parámetros de Generación de Calendarios de Inventarios",
      260,
      230,
      "MS Sans Serif",
      {
          rt::sheet("?Sheet1",
                    {rt::tab("?Tab1", "Parámetros",
                             {
                                 rt::prompt("Bodega :"),
                                 rt::entry("LOC:BODEGA", 2).tipped("Bodega"),
                                 rt::button("?CallLookup", "..."),
                                 rt::check("LOC:CALENDARIO", "Calendario Juliano ?"),
                                 rt::check("LOC:TPPER", "Meses Numericos")
                                     .tipped("Meses y Periodos Numericos"),
                                 rt::check("LOC:CERRADO", "Periodos Cerrados ?"),
                                 rt::group("Fechas de la Generación",
                                           {
                                               rt::prompt("Inicial :"),
                                               rt::button("?BtnFchIni", "..."),
                                               rt::dateEntry("LOC:FCHINIGEN")
                                                   .tipped("Fecha Inicial de la Generación"),
                                               rt::prompt("Final :"),
                                               rt::button("?BtnFchFnl", "..."),
                                               rt::dateEntry("LOC:FCHFNLGEN")
                                                   .tipped("Fecha Final de la Generación"),
                                           })
                                     .named("?Group1"),
                                 rt::check("LOC:GENPRDCNT", "Calendario Contable")
                                     .tipped("Generar Calendario Contable"),
                                 rt::check("LOC:GENCLDAUT", "Calendario de Autoliquidación")
                                     .tipped("Generar Calendario Autoliquidación"),
                                 rt::text("LOC:DSCPRDGEN", 50),
                                 rt::progress("GLO:TREG"),
                             })}),
          rt::button("?OkButton", "Aceptar"),
          rt::button("?CancelButton", "Cancelar"),
      }};
  return def;
}

// The initialiser registers the procedure during static initialisation, before a window is opened.
// CalendarGeneration hands this same object to its base class.
const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:WINGENCPR",
    .procedureName = "Tavo:WinGenCPR",
    .window = calendarGenerationWindow,
    .securedControls = {"?loc:Bodega", "?CallLookup", "?BtnFchIni", "?BtnFchFnl", "?OkButton",
                        "?CancelButton"},
    .entry = TAVO_WINGENCPR,
});

class CalendarGeneration : public frame::FramedWindow {
 public:
  CalendarGeneration() : FramedWindow(kProcedure) {
    window().bind("LOC:BODEGA", bodega_);
    window().bind("LOC:CALENDARIO", calendario_);
    window().bind("LOC:TPPER", tpper_);
    window().bind("LOC:CERRADO", cerrado_);
    window().bind("LOC:FCHINIGEN", fchIniGen_);
    window().bind("LOC:FCHFNLGEN", fchFnlGen_);
    window().bind("LOC:GENPRDCNT", genPrdCnt_);
    window().bind("LOC:GENCLDAUT", genCldAut_);
    window().bind("LOC:DSCPRDGEN", dscPrdGen_);
  }

 protected:
  int ask() override {
    int year = Date::today().year();
    // Proposes the whole current year, in 2024 for example 01/01/2024 to 31/12/2024. The
    // dereference needs no check because both days exist in each year.
    fchIniGen_.set(*Date::fromDayMonthYear(1, 1, year));
    fchFnlGen_.set(*Date::fromDayMonthYear(31, 12, year));
    calendario_.set(1);
    tpper_.set(1);
    progressBar().set(0);
    dscPrdGen_.set("");
    window().display();
    return suite::WindowManager::ask();
  }

  int takeAccepted(const rt::Event& event) override {
    // The frame handles the event first; a result other than benign ends the handling here.
    if (int r = FramedWindow::takeAccepted(event); r != suite::kLevelBenign) return r;
    if (is(event, "?loc:Bodega")) return warehouseEntered();
    if (is(event, "?CallLookup")) {
      update();
      // The shared buffer carries the code both ways: the entered one in, the chosen one back. A
      // cancelled selection leaves bodega_ untouched.
      suite::bdgBuffer().bodega = bodega_.get();
      if (selectWarehouse() == suite::kRequestCompleted) bodega_.set(suite::bdgBuffer().bodega);
      reset(true);
    } else if (is(event, "?BtnFchIni")) {
      update();
      fchIniGen_.set(suite::O_CALENDAR(fchIniGen_.get()));
      // Keeps the range from ending before it starts: an initial date of 15/03/2025 against a
      // final one of 31/12/2024 moves the final date to 31/12/2025. A final date that is still
      // later stays as it was.
      if (fchIniGen_.get() >= fchFnlGen_.get()) {
        fchFnlGen_.set(*Date::fromDayMonthYear(31, 12, fchIniGen_.get().year()));
      }
      window().display();
    } else if (is(event, "?BtnFchFnl")) {
      update();
      fchFnlGen_.set(suite::O_CALENDAR(fchFnlGen_.get()));
      window().display();
    } else if (is(event, "?OkButton")) {
      update();
      // The window closes after this whatever the outcome, including when generate() returns
      // early.
      generate();
      postClose();
    } else if (is(event, "?CancelButton")) {
      update();
      postClose();
    }
    return suite::kLevelBenign;
  }

  // The warehouse selection, after the frame's rights rule. A window opened for viewing only
  // shows no selection at all.
  int runChild(int, int request) override {
    // `this->request` is what this window was opened for; the parameter is what the child is asked
    // to do.
    if (this->request == suite::kViewRecord) return suite::kRequestCancelled;
    // The list takes no arguments: its request goes in, and its answer comes back, through shared
    // globals.
    suite::globalRequest() = request;
    suite::FANU1_SLCBDG();
    return suite::globalResponse();
  }

 private:
  // The user left the warehouse entry after changing it: a code that is no warehouse is chosen
  // again from the list.
  int warehouseEntered() {
    rt::ControlRef entry = window().control("?loc:Bodega");
    // A blank code is accepted when the entry is not required, and the records are then written
    // with a blank warehouse.
    if (bodega_.blank() && !entry.required()) return suite::kLevelBenign;
    store::BdgRecord& buffer = suite::bdgBuffer();
    // The lookup works on the buffer, so the entered code has to be there before tryFetch.
    buffer.bodega = bodega_.get();
    suite::Access<store::BdgRecord> bdg;
    if (!bdg.tryFetch(buffer)) {
      // Without a choice the user is put back in the entry, and the level returned differs from
      // the benign one of an accepted code.
      if (selectWarehouse() != suite::kRequestCompleted) {
        entry.focus();
        return suite::kLevelNotify;
      }
      // Reached after a selection only; a code that was found stays as typed.
      bodega_.set(buffer.bodega);
    }
    reset();
    return suite::kLevelBenign;
  }

  // Goes through the frame's run() and not straight to runChild(), so that the rights rule is
  // applied first.
  int selectWarehouse() { return run(1, suite::kSelectRecord); }

  // One period for every month of the range into CAI and, when asked, into CPC and CAT, all in
  // one transaction: a crash in the middle leaves the calendars as they were. A period a
  // calendar already holds is refused by it, reported through its file manager, and the
  // generation goes on.
  void generate() {
    CalendarOptions options;
    options.julian = calendario_.get() == 1;
    options.numericMonths = tpper_.get() == 1;
    // Worked out in full before anything is written, so the progress bar knows its total from the
    // start.
    const auto periods = calendarPeriods(fchIniGen_.get(), fchFnlGen_.get(), options);
    const auto total = static_cast<long long>(periods.size());
    frame::Progress progress = startProgress(total);
    // Declared before the three Access objects, and so destroyed after them.
    suite::DataFileStep step("periodos de los calendarios");
    suite::Access<store::CaiRecord> cai;
    suite::Access<store::CpcRecord> cpc;
    suite::Access<store::CatRecord> cat;
    // An empty range skips both stream and flush and still gets its notice, with a count of 0.
    // When stream fails, the function leaves before the first insert and without the notice.
    if (!periods.empty() && !cai.stream()) return;
    long long written = 0;
    for (const CalendarPeriod& p : periods) {
      store::CaiRecord c;
      c.compania = suite::values().gloCiausr.get();
      c.bodega = bodega_.get();
      c.ano = p.ano;
      c.periodo = p.periodo;
      c.fch_inicial = p.fchInicial;
      c.fch_final = p.fchFinal;
      c.descripcion = p.descripcion;
      // Steps before the insert, so refused periods move the bar too and it can reach its total.
      progress.step();
      dscPrdGen_.set(c.descripcion);
      window().display();
      // Unless the box is ticked, the field keeps the record's initial value.
      if (cerrado_.get() == 1) c.cerrado.assign(1, '1');
      // Counts CAI alone. A refusal here does not stop the CPC and CAT inserts below, so a second
      // run over the same months can add those calendars to an existing CAI.
      if (cai.insert(c)) ++written;
      if (genPrdCnt_.get() == 1) {
        store::CpcRecord a;
        a.compania = c.compania;
        a.ano = c.ano;
        a.periodo = c.periodo;
        a.descripcion = c.descripcion;
        a.fch_inicial = c.fch_inicial;
        a.fch_final = c.fch_final;
        // CPC holds the closed mark as a number, where CAI and CAT hold it as text.
        a.cerrado = c.cerrado == "1" ? 1 : 0;
        cpc.insert(a);
      }
      if (genCldAut_.get() == 1) {
        store::CatRecord t;
        t.ano = c.ano;
        t.periodo = c.periodo;
        t.descripcion = c.descripcion;
        t.fch_inicial = c.fch_inicial;
        t.fch_final = c.fch_final;
        // Both further dates start out as the period's last day: a period ending 31/01 gets 31/01
        // in each.
        t.fch_presenta = c.fch_final;
        t.fch_pago = c.fch_final;
        t.cerrado = c.cerrado;
        cat.insert(t);
      }
    }
    // With 12 periods and 11 accepted inserts this gives 1.
    long long refused = total - written;
    if (!periods.empty() && !cai.flush()) {
      // After a failed flush none of the counted inserts may be reported. `refused` is cleared as
      // well, or the notice would say that periods were already in CAI.
      step.nothingStored();
      written = refused = 0;
    }
    window().notice(generationResult(written, refused));
  }

  // "11 periodos generados (CAI, CPC) para la bodega 01", and how many the calendar had already.
  std::string generationResult(long long written, long long refused) const {
    // The names follow the ticked boxes, not the outcome of the CPC and CAT inserts.
    std::string calendars = "CAI";
    if (genPrdCnt_.get() == 1) calendars += ", CPC";
    if (genCldAut_.get() == 1) calendars += ", CAT";
    // The singular is for exactly 1; zero reads "0 periodos generados (CAI)".
    std::string line = std::to_string(written) +
                       (written == 1 ? " periodo generado (" : " periodos generados (") +
                       calendars + ")";
    if (!bodega_.blank()) line += " para la bodega " + std::string(rtrim(bodega_.get()));
    if (refused > 0) line += "; " + std::to_string(refused) + " ya estaban en CAI";
    return line;
  }

  // The sizes here and at dscPrdGen_ repeat those given to the controls in the window definition,
  // 2 and 50.
  rt::TextVariable bodega_{2};
  rt::ByteVariable calendario_;
  rt::ByteVariable tpper_;
  rt::ByteVariable cerrado_;
  rt::DateVariable fchIniGen_;
  rt::DateVariable fchFnlGen_;
  rt::ByteVariable genPrdCnt_;
  rt::ByteVariable genCldAut_;
  rt::TextVariable dscPrdGen_{50};
};

}  // namespace

}  // namespace tavo::processes

extern "C" TAVO_API void TAVO_WINGENCPR(void) {
  tavo::frame::runProcedure<tavo::processes::CalendarGeneration>();
}
