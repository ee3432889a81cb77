// TAVO:GENCNS, the consecutive counters update from the company's accounting movements.
#include "frame/framed_window.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

namespace tavo::processes {

namespace {

const rt::WindowDef& countersUpdateWindow() {
  static const rt::WindowDef def = {"tavo$tavo007",
                                    "Actualizar Consecutivos",
                                    240,
                                    80,
                                    "MS Sans Serif",
                                    {
                                        rt::text("GLO:DESPROC", 70),
                                        rt::progress("GLO:TREG"),
                                        rt::button("?Button2", "Aceptar"),
                                        rt::button("?Close", "Cancelar"),
                                    }};
  return def;
}

class CountersUpdate : public frame::FramedWindow {
 public:
  CountersUpdate() : FramedWindow(frame::procedureInfo("TAVO:GENCNS"), countersUpdateWindow()) {
    window().bind("GLO:DESPROC", module::moduleVariables().desProc);
    window().bind("GLO:TREG", suite::values().gloTreg);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }
};

}  // namespace

}  // namespace tavo::processes

extern "C" void TAVO_GENCNS(void) {
  tavo::frame::runProcedure<tavo::processes::CountersUpdate>();
}
