/*
 * Keeps one fixed table that ties the export name of a window procedure to its procedure name, its
 * window and its secured controls, and looks entries up by export name. The table is built on the
 * first call and not changed afterwards, so the references both functions hand out stay valid. A
 * name without a row ends in an exception, not in an empty entry.
 */
#include "frame/procedures.h"

#include <stdexcept>

#include "platform/fixed_text.h"

namespace tavo::frame {

const std::vector<ProcedureInfo>& procedureTable() {
  // The rows for TAVO:INSTARH and TAVO:INSTAPL repeat the secured controls that their assistants
  // pass to registerProcedure, in the same order, so a change to one list belongs in both.
  static const std::vector<ProcedureInfo> table = {
      {"TAVO:CONVOTROS",
       "Tavo:CONVotros",
       "tavo$tavo002",
       {"?glo:pthfiles", "?LookupFile", "?Button1", "?Button2", "?Button3", "?Button4", "?Close"}},
      {"TAVO:IMPINI",
       "Tavo:ImpIni",
       "tavo$tavo004",
       {"?GLO:OUPUT", "?LookupFile", "?Button2", "?Close"}},
      {"TAVO:INSTARH",
       "Tavo:InstARH",
       "tavo$tavo005",
       {"?glo:modelotpwi", "?LookupFile", "?Glo:PathCia", "?Loc:PathDLL", "?Glo:PathSyf",
        "?Glo:PathEMP", "?loc:pathClarion", "?Button4", "?Button3", "?Close", "?Button5"}},
      {"TAVO:INSTAPL",
       "Tavo:InstAPL",
       "tavo$tavo006",
       {"?glo:modelotpwi", "?LookupFile", "?Glo:PathEMP", "?Glo:PathCia", "?Loc:PathDLL",
        "?Glo:PathSyf", "?glo:pathclarion", "?loc:pathdatos", "?Button4", "?Button3", "?Close"}},
      {"TAVO:GENCNS", "Tavo:GenCNS", "tavo$tavo007", {"?Button2", "?Close"}},
      {"TAVO:WINGENCPR",
       "Tavo:WinGenCPR",
       "tavo$tavo008",
       {"?loc:Bodega", "?CallLookup", "?BtnFchIni", "?BtnFchFnl", "?OkButton", "?CancelButton"}},
      {"TAVO:FRMINI", "Tavo:FrmINI", "tavo$tavo009", {"?QTX:LINE", "?Button2", "?Close"}},
      {"TAVO:BRWINI",
       "Tavo:BrwINI",
       "tavo$tavo010",
       {"?glo:pthfiles", "?LookupFile", "?Button5", "?Button1", "?Button6", "?Button2", "?Close"}},
      {"PELUX:TREEAPP",
       "Pelux:TreeApp",
       "tavo$tavo011",
       {"?Button1", "?loc:find", "?Button7", "?Button4", "?Button8"}},
  };
  return table;
}

const ProcedureInfo& procedureInfo(std::string_view exportName) {
  for (const auto& p : procedureTable()) {
    if (sameName(p.exportName, exportName)) return p;
  }
  throw std::logic_error("no window procedure " + std::string(exportName));
}

}  // namespace tavo::frame
