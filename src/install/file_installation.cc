// TAVO:INSTARH, the file installation assistant: records where each of the suite's data files
// lives, for the current company and application, in the registry of installed files.
#include "frame/framed_window.h"
#include "install/file_list.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

namespace tavo::install {

namespace {

const rt::WindowDef& fileInstallationWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo005",
      "Asistente para la Instalación de Archivos",
      330,
      290,
      "MS Sans Serif",
      {
          rt::prompt("Tipo de Instalacion :"),
          rt::dropList("GLO:TIPOARH", {"Automatica", "Manual"}, 15).tipped("Tipo de Instalacion"),
          rt::prompt("Ubicacion del Modelo de Instalacion :").named("?GLO:MODELOTPWI:Prompt"),
          rt::entry("GLO:MODELOTPWI", 60).tipped("Ubicacion del Modelo de Instalacion"),
          rt::button("?LookupFile", "..."),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}}),
          rt::group(
              "Ubicación Archivos",
              {
                  rt::prompt("General de Datos :"),
                  rt::entry("GLO:PATHCIA", 60).tipped("Ubicación General de Archivos"),
                  rt::prompt("Librerías Dll :"),
                  rt::entry("LOC:PATHDLL", 60).tipped("Ubicación Librerías del Sistema"),
                  rt::prompt("Sistema (Zuldat) :"),
                  rt::entry("GLO:PATHSYF", 60).tipped("Ubicación General de Archivos del Sistema"),
                  rt::prompt("Específicos :"),
                  rt::entry("GLO:PATHEMP", 60)
                      .tipped("Ubicación Archivos Específicos de la Empresa"),
                  rt::prompt("Tipo Clarion :"),
                  rt::entry("LOC:PATHCLARION", 60).tipped("Clarion :"),
              })
              .named("?Group1"),
          rt::button("?Button4", "Verificar"),
          rt::button("?Button3", "Aceptar"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
          rt::button("?Button5", "Anterior"),
      }};
  return def;
}

class FileInstallation : public frame::FramedWindow {
 public:
  FileInstallation()
      : FramedWindow(frame::procedureInfo("TAVO:INSTARH"), fileInstallationWindow()) {
    auto& m = module::moduleVariables();
    auto& s = suite::values();
    window().bind("GLO:TIPOARH", m.tipoArh);
    window().bind("GLO:MODELOTPWI", m.modeloTpwi);
    window().bind("GLO:PATHCIA", m.pathCia);
    window().bind("LOC:PATHDLL", pathDll_);
    window().bind("GLO:PATHSYF", m.pathSyf);
    window().bind("GLO:PATHEMP", m.pathEmp);
    window().bind("LOC:PATHCLARION", pathClarion_);
    window().bind("GLO:TREG", s.gloTreg);
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

 private:
  rt::TextVariable pathDll_{60};
  rt::TextVariable pathClarion_{60};
  FileList files_;
  rt::ListAdapter<QbrEntry> view_{
      files_,
      {[](const QbrEntry& e) { return e.archivo; }, [](const QbrEntry& e) { return e.ubicacion; }}};
};

}  // namespace

}  // namespace tavo::install

extern "C" void TAVO_INSTARH(void) {
  tavo::frame::runProcedure<tavo::install::FileInstallation>();
}
