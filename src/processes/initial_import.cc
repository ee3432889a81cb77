// TAVO:IMPINI, the initial data import: loads master data from fixed-width text files.
#include "frame/framed_window.h"
#include "module/exports.h"
#include "module/module_variables.h"
#include "suite/shared_values.h"

namespace tavo::processes {

namespace {

const rt::WindowDef& initialImportWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo004",
      "Importacion de Archivos ",
      320,
      150,
      "MS Sans Serif",
      {
          rt::prompt("Archivo a Importar :"),
          rt::dropList("GLO:ARHIMP",
                       {"Cuentas", "Articulos", "CxP", "CxC", "Terceros", "Funcionarios"}, 30)
              .tipped("Archivo a Importar"),
          rt::prompt("Nombre y Ubicacion Texto :"),
          rt::entry("GLO:OUPUT", 60),
          rt::button("?LookupFile", "..."),
          rt::check("LOC:BORRA", "Borra Archivo Importado ?").tipped("Borra Archivo "),
          rt::check("LOC:PROCOMPARTE", "Proceso Compartido ?"),
          rt::text("GLO:DESPROC", 70),
          rt::progress("GLO:TREG"),
          rt::button("?Button2", "Aceptar"),
          rt::button("?Close", "Cancelar"),
      }};
  return def;
}

class InitialImport : public frame::FramedWindow {
 public:
  InitialImport() : FramedWindow(frame::procedureInfo("TAVO:IMPINI"), initialImportWindow()) {
    auto& m = module::moduleVariables();
    auto& s = suite::values();
    window().bind("GLO:ARHIMP", m.arhImp);
    window().bind("GLO:OUPUT", s.gloOuput);
    window().bind("LOC:BORRA", borra_);
    window().bind("LOC:PROCOMPARTE", procomparte_);
    window().bind("GLO:DESPROC", m.desProc);
    window().bind("GLO:TREG", s.gloTreg);
  }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

 private:
  rt::ByteVariable borra_;
  rt::ByteVariable procomparte_;
};

}  // namespace

}  // namespace tavo::processes

extern "C" void TAVO_IMPINI(void) {
  tavo::frame::runProcedure<tavo::processes::InitialImport>();
}
