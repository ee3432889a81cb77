// The module's window procedures: each one's name (the key of access rights, security tables and
// help), its window definition and its secured controls, in their fixed order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::frame {

struct ProcedureInfo {
  std::string exportName;     // "TAVO:INSTARH"
  std::string procedureName;  // "Tavo:InstARH"
  std::string windowName;     // "tavo$tavo005"
  std::vector<std::string> securedControls;
};

// Every window procedure of the module, in a fixed order.
const std::vector<ProcedureInfo>& procedureTable();
// The entry of an export ("TAVO:INSTARH", ignoring case); throws std::logic_error when none.
const ProcedureInfo& procedureInfo(std::string_view exportName);

}  // namespace tavo::frame
