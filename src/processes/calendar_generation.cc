// TAVO:WINGENCPR, the annual calendar generation: one period per month of a date range into the
// inventory calendar and, on request, the accounting and self-assessment calendars.
#include "frame/framed_window.h"
#include "module/exports.h"
#include "suite/shared_values.h"

namespace tavo::processes {

namespace {

const rt::WindowDef& calendarGenerationWindow() {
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

class CalendarGeneration : public frame::FramedWindow {
 public:
  CalendarGeneration()
      : FramedWindow(frame::procedureInfo("TAVO:WINGENCPR"), calendarGenerationWindow()) {
    window().bind("LOC:BODEGA", bodega_);
    window().bind("LOC:CALENDARIO", calendario_);
    window().bind("LOC:TPPER", tpper_);
    window().bind("LOC:CERRADO", cerrado_);
    window().bind("LOC:FCHINIGEN", fchIniGen_);
    window().bind("LOC:FCHFNLGEN", fchFnlGen_);
    window().bind("LOC:GENPRDCNT", genPrdCnt_);
    window().bind("LOC:GENCLDAUT", genCldAut_);
    window().bind("LOC:DSCPRDGEN", dscPrdGen_);
    window().bind("GLO:TREG", suite::values().gloTreg);
  }

 protected:
  void beforeOpen() override { cancelWith("?CancelButton"); }

 private:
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

extern "C" void TAVO_WINGENCPR(void) {
  tavo::frame::runProcedure<tavo::processes::CalendarGeneration>();
}
