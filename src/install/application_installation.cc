// TAVO:INSTAPL, the application installation assistant: reads an application model and writes and
// starts "unzip.bat", which unpacks or copies the application's archives into their folders.
#include "frame/framed_window.h"
#include "install/file_list.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

namespace tavo::install {

namespace {

const rt::WindowDef& applicationInstallationWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo006",
      "Asistente para la Instalación de la Aplicacion",
      340,
      300,
      "MS Sans Serif",
      {
          rt::prompt("Tipo de Instalacion :"),
          rt::dropList("GLO:TIPOAPL", {"Instalacion", "Reinstalacion"}, 15)
              .tipped("Tipo de Instalacion"),
          rt::prompt("Ubicacion del Modelo de Instalacion :"),
          rt::entry("GLO:MODELOTPWI", 60).tipped("Ubicacion del Modelo de Instalacion"),
          rt::button("?LookupFile", "..."),
          rt::prompt("Ubicacion de Fuentes (ZIP) :"),
          rt::entry("GLO:PATHEMP", 60),
          rt::group(
              "Instalar en",
              {
                  rt::prompt("Aplicacion General :"),
                  rt::entry("GLO:PATHCIA", 60).tipped("Ubicación General de Archivos"),
                  rt::prompt("Librerías (Dlls) :"),
                  rt::entry("LOC:PATHDLL", 60).tipped("Ubicación Librerías del Sistema"),
                  rt::prompt("Sistema (Zuldat) :"),
                  rt::entry("GLO:PATHSYF", 60).tipped("Ubicación General de Archivos del Sistema"),
                  rt::prompt("Ubicacion del Clarion :"),
                  rt::entry("GLO:PATHCLARION", 60).tipped("Ubicacion del Clarion"),
                  rt::prompt("Datos :"),
                  rt::entry("LOC:PATHDATOS", 60).tipped("Datos :"),
              })
              .named("?Group1"),
          rt::list("QBR", {{"Archivo", 16}, {"Ubicacion", 60}, {"Funcion", 20}}),
          rt::button("?Button4", "Verificar"),
          rt::button("?Button3", "Aceptar"),
          rt::button("?Close", "Salir"),
          rt::progress("GLO:TREG"),
      }};
  return def;
}

class ApplicationInstallation : public frame::FramedWindow {
 public:
  ApplicationInstallation()
      : FramedWindow(frame::procedureInfo("TAVO:INSTAPL"), applicationInstallationWindow()) {
    auto& m = module::moduleVariables();
    auto& s = suite::values();
    window().bind("GLO:TIPOAPL", m.tipoApl);
    window().bind("GLO:MODELOTPWI", m.modeloTpwi);
    window().bind("GLO:PATHEMP", m.pathEmp);
    window().bind("GLO:PATHCIA", m.pathCia);
    window().bind("LOC:PATHDLL", pathDll_);
    window().bind("GLO:PATHSYF", m.pathSyf);
    window().bind("GLO:PATHCLARION", m.pathClarion);
    window().bind("LOC:PATHDATOS", pathDatos_);
    window().bind("GLO:TREG", s.gloTreg);
    window().bindList("QBR", view_);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

 private:
  rt::TextVariable pathDll_{60};
  rt::TextVariable pathDatos_{60};
  FileList files_;
  rt::ListAdapter<QbrEntry> view_{
      files_,
      {[](const QbrEntry& e) { return e.archivo; }, [](const QbrEntry& e) { return e.ubicacion; },
       [](const QbrEntry& e) { return e.funcion; }}};
};

}  // namespace

}  // namespace tavo::install

extern "C" void TAVO_INSTAPL(void) {
  tavo::frame::runProcedure<tavo::install::ApplicationInstallation>();
}
