// The sibling libraries' operations that the module calls or starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/date.h"
#include "store/records.h"

namespace tavo::suite {

// The browse of the registry of installed files of the current company and application.
void TUSBE_BRWARH();
// The batch processes the user defined.
void TUSBE_BRWBAT();
// The registered files of the suite, and its policies.
void WIRA_CONFIG();
void WIRA_BRWPLT();
// The help register and the help search, for the calling procedure.
void KOP_BRWTHY(std::string_view procedure);
void KOP_TREEAYUDA(std::string_view procedure);

// One row of the list handed to the help generator.
struct HelpRow {
  std::string text;       // the caption
  int level = 1;          // its depth
  std::string procedure;  // what the row runs
  std::string order;      // its position, "001"
};
// Writes a help index of the listed procedures into the help folder (GLO:PATHAYUDA):
// "<procedure with ':' as '_'>.idx", one line a row. Returns when done.
void KOP_GENAYUDA(std::string_view title, std::string_view procedure,
                  const std::vector<HelpRow>& rows);

// The warehouse selection, opened with the thread's GLOBALREQUEST. On return GLOBALRESPONSE says
// whether a warehouse was chosen (completed), and then the thread's BDG buffer holds it.
void FANU1_SLCBDG();
store::BdgRecord& bdgBuffer();

// The day (28 to 31) on which the date's month ends; 0 for the empty date.
int O_LASTDAY(Date date);

}  // namespace tavo::suite
