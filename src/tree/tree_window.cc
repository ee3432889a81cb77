// PELUX:TREEAPP, the assistants tree: the module's menu, which starts every assistant, tool and
// help window on a thread of its own and talks with the host's main thread.
#include "frame/framed_window.h"
#include "module/exports.h"
#include "tree/tree_list.h"

namespace tavo::tree {

namespace {

const rt::WindowDef& treeWindow() {
  static const rt::WindowDef def = {
      "tavo$tavo011",
      "Asistente",
      201,
      361,
      "MS Sans Serif",
      {
          rt::sheet("?SHEET1",
                    {rt::tab("?TAB1", "",
                             {
                                 rt::entry("LOC:FIND", 255).tipped("Buscar"),
                                 rt::dropListOf("QLIST", {{"", 400}}).named("?LIST2"),
                                 rt::check("LOC:EXACT", "Exactamente").tipped("Buscar Exactamente"),
                                 rt::button("?BUTTON8", "Contraer Todo"),
                                 rt::button("?BUTTON7", "&Expandir Todo"),
                                 rt::button("?BUTTON4", "").withIcon("subir1.ico"),
                             })}),
          rt::button("?BUTTON1", "Definidos por Usuario").wideControl(),
          rt::tree("QPRC", {{"", 88}})
              .named("?LIST1")
              .tipped("Nombre del Procedimiento")
              .withFont("Arial")
              .withCursor("mano.cur"),
      }};
  return def;
}

class AssistantsTree : public frame::FramedWindow {
 public:
  AssistantsTree() : FramedWindow(frame::procedureInfo("PELUX:TREEAPP"), treeWindow()) {
    window().bind("LOC:FIND", find_);
    window().bind("LOC:EXACT", exact_);
    window().bindList("QLIST", captions_);
    window().bindList("QPRC", rows_);
  }

 private:
  rt::TextVariable find_{255};
  rt::ByteVariable exact_;
  TreeList tree_;
  CaptionIndex index_;
  rt::ListAdapter<QlistEntry> captions_{index_, {[](const QlistEntry& e) { return e.texto; }}};
  rt::ListAdapter<QprcEntry> rows_{tree_, {[](const QprcEntry& e) { return e.texto; }}};
};

}  // namespace

}  // namespace tavo::tree

extern "C" void PELUX_TREEAPP(void) {
  tavo::frame::runProcedure<tavo::tree::AssistantsTree>();
}
