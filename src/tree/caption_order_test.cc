#include "tree/caption_order.h"

#include <gtest/gtest.h>

namespace tavo::tree {
namespace {

TEST(CaptionOrder, SortsAsASpanishReaderExpects) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"Asistente de Configuración", "Asistentes"},  // a blank before any letter
      {"Generación", "Generar Ayuda sobre..."},      // "ó" is an "o": c before r
      {"árbol", "bote"},                             // accented letters with their base letter
      {"Políticas", "Polizón"},                      // ... not after every plain letter
      {"Políticas", "Pom"},
      {"Penz", "Peña"},  // "ñ" after every "n"
      {"Peña", "Peo"},   // ... and before "o"
      {"Ñandú", "Oso"},
      {"Nube", "Ñandú"},
      {"ayuda", "Buscar"},  // case does not separate letters
      {"Ayuda", "Ayuda sobre"},
      {"(Cfil)", "Archivos"},  // punctuation before letters
      {"Zona 1", "Zona A"},    // digits before letters
      {"Ayuda", "ayuda"},      // tied letters: upper case first
      {"ayuda", "Áyuda"},      // ... after the unaccented forms
  };
  for (const auto& c : cases) {
    EXPECT_LT(compareCaptions(c.before, c.after), 0) << c.before << " < " << c.after;
    EXPECT_GT(compareCaptions(c.after, c.before), 0) << c.after << " > " << c.before;
  }
  EXPECT_EQ(compareCaptions("Políticas", "Políticas"), 0);
  EXPECT_EQ(compareCaptions("", ""), 0);
  EXPECT_LT(compareCaptions("", "A"), 0);
}

}  // namespace
}  // namespace tavo::tree
