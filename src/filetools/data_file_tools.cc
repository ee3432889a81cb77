// TAVO:CONVOTROS, the data-file tools: lists the company's registered files stored in the
// "CLARION" format, and writes and starts the batch file of utility commands for the chosen ones.
#include "frame/framed_window.h"
#include "install/file_list.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

namespace tavo::filetools {

namespace {

const rt::WindowDef& dataFileToolsWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo002",
      "Manipulación de Archivos (Cfil,Cscn)",
      330,
      260,
      "MS Sans Serif",
      {
          rt::text("GLO:PTHTAO", 60),
          rt::prompt("Tipo de Proceso :"),
          rt::dropList("GLO:CLASE_M",
                       {"Convertir Estructura", "Visualizar", "Borrar LLaves", "Crear Llaves",
                        "Convertir BASIC"},
                       30)
              .tipped("Tipo de Proceso :"),
          rt::prompt("Ubicacion O_files.cla :"),
          rt::entry("GLO:PTHFILES", 60).tipped("Ubicacion O_files.cla Tembo"),
          rt::button("?LookupFile", "..."),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}}).withMarks(),
          rt::button("?Button1", "Desmarcar "),
          rt::button("?Button2", "Invertir Marcas"),
          rt::button("?Button3", "Procesar Marcados"),
          rt::button("?Button4", "Todos"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
      }};
  return def;
}

class DataFileTools : public frame::FramedWindow {
 public:
  DataFileTools() : FramedWindow(frame::procedureInfo("TAVO:CONVOTROS"), dataFileToolsWindow()) {
    auto& m = module::moduleVariables();
    window().bind("GLO:PTHTAO", m.pthTao);
    window().bind("GLO:CLASE_M", m.claseM);
    window().bind("GLO:PTHFILES", m.pthFiles);
    window().bind("GLO:TREG", suite::values().gloTreg);
    view_.withMark([](const install::QbrEntry& e) { return e.marca == 1; },
                   [](install::QbrEntry& e, bool marked) { e.marca = marked ? 1 : 0; });
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

 private:
  install::FileList files_;
  rt::ListAdapter<install::QbrEntry> view_{
      files_,
      {[](const install::QbrEntry& e) { return e.archivo; },
       [](const install::QbrEntry& e) { return e.ubicacion; }}};
};

}  // namespace

}  // namespace tavo::filetools

extern "C" void TAVO_CONVOTROS(void) {
  tavo::frame::runProcedure<tavo::filetools::DataFileTools>();
}
