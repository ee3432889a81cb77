// TAVO:BRWINI and TAVO:FRMINI, the installation INI editor: the file's lines in a list, and the
// form that adds, changes or deletes one line.
#include "frame/framed_window.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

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

struct LineView : rt::ListSource {
  std::size_t rowCount() const override { return suite::values().gloQtx.count(); }
  std::string cell(std::size_t row, std::size_t) const override {
    auto entry = suite::values().gloQtx.get(row + 1);
    return entry ? entry->line : std::string();
  }
  unsigned long long version() const override { return suite::values().gloQtx.version(); }
};

class IniBrowse : public frame::FramedWindow {
 public:
  IniBrowse() : FramedWindow(frame::procedureInfo("TAVO:BRWINI"), iniBrowseWindow()) {
    window().bind("GLO:PTHFILES", module::moduleVariables().pthFiles);
    window().bind("GLO:TREG", suite::values().gloTreg);
    window().bindList("GLO:QTX", lines_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

 private:
  LineView lines_;
};

class IniForm : public frame::FramedWindow {
 public:
  IniForm() : FramedWindow(frame::procedureInfo("TAVO:FRMINI"), iniFormWindow()) {
    window().bind("GLO:PTHFILES", module::moduleVariables().pthFiles);
    window().bind("QTX:LINE", suite::values().qtxLine);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }
};

}  // namespace

}  // namespace tavo::filetools

extern "C" void TAVO_BRWINI(void) {
  tavo::frame::runProcedure<tavo::filetools::IniBrowse>();
}
extern "C" void TAVO_FRMINI(void) {
  tavo::frame::runProcedure<tavo::filetools::IniForm>();
}
