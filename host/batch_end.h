// The end of a batch file's run, as the desktop's activity list shows it: the summary line the
// runner left at the end of its log.
#pragma once

#include <string>

namespace tavo::host {

// Says "unzip.bat terminado: 3 hechas, 1 omitida, 0 fallidas" as a result line (Runtime::notice);
// from any thread, once the runner of `nativeBatchFile` has ended.
void noticeBatchEnd(const std::string& nativeBatchFile);

}  // namespace tavo::host
