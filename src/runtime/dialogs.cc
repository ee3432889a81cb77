/*
 * Gives icons and buttons their fixed names and turns a name back into a button. `parseButton`
 * compares with what `buttonName` returns, so the two agree; the Spanish captions are a separate
 * set it does not read, and "Aceptar" gives nothing.
 */
#include "runtime/dialogs.h"

#include "platform/fixed_text.h"

namespace tavo::rt {

std::string iconName(Icon icon) {
  switch (icon) {
    case Icon::kInformation:
      return "information";
    case Icon::kQuestion:
      return "question";
    case Icon::kExclamation:
      return "exclamation";
    case Icon::kNone:
      break;
  }
  return "none";
}

std::string buttonName(Button button) {
  switch (button) {
    case Button::kOk:
      return "OK";
    case Button::kYes:
      return "Yes";
    case Button::kNo:
      return "No";
    case Button::kCancel:
      return "Cancel";
  }
  return "OK";
}

std::optional<Button> parseButton(std::string_view name) {
  // A button added to the enumeration must join this list too, or its name will not parse.
  for (Button b : {Button::kOk, Button::kYes, Button::kNo, Button::kCancel}) {
    if (sameName(name, buttonName(b))) return b;
  }
  return std::nullopt;
}

std::string buttonCaption(Button button) {
  switch (button) {
    case Button::kOk:
      return "Aceptar";
    case Button::kYes:
      return "Sí";
    case Button::kNo:
      return "No";
    case Button::kCancel:
      return "Cancelar";
  }
  return "Aceptar";
}

}  // namespace tavo::rt
