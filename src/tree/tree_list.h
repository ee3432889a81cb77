// The tree list QPRC and the caption index QLIST of the assistants tree. QPRC's fields are in a
// fixed order: it is also the layout handed to the help generator.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ordered_list.h"

namespace tavo::tree {

struct QprcEntry {
  std::string texto;            // QPRC:TEXTO, 100
  std::int32_t normalFg = 0;    // QPRC:NORMALFG
  std::int32_t normalBg = 0;    // QPRC:NORMALBG
  std::int32_t selectedFg = 0;  // QPRC:SELECTEDFG
  std::int32_t selectedBg = 0;  // QPRC:SELECTEDBG
  std::int32_t icono = 0;       // QPRC:ICONO, always 0
  std::int32_t level = 0;       // QPRC:LEVEL: depth, negative when contracted
  std::uint8_t boton = 0;       // QPRC:BOTON, always 0
  std::string orden;            // QPRC:ORDEN, 3: "001"
  std::string procedimiento;    // QPRC:PROCEDIMIENTO, 255, upper case
  std::string proceso;          // QPRC:PROCESO, 30
  std::string modulo;           // QPRC:MODULO, 30
};

struct QlistEntry {
  std::string texto;  // QLIST:TEXTO, 100
};

using TreeList = rt::OrderedList<QprcEntry>;
using CaptionIndex = rt::OrderedList<QlistEntry>;

}  // namespace tavo::tree
