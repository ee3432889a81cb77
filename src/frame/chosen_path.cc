/*
 * Stores what pathFitting returns for the field's width, and answers an empty result with a
 * message.
 */
#include "frame/chosen_path.h"

#include "platform/suite_path.h"
#include "runtime/runtime.h"

namespace tavo::frame {

bool takeChosenPath(rt::TextVariable& field, const std::optional<std::string>& chosen,
                    const std::string& procedure) {
  // Cancelling shows no message, though the caller gets the same false as for a refused path.
  if (!chosen) return false;
  if (auto fitting = pathFitting(*chosen, field.width())) {
    field.set(*fitting);
    return true;
  }
  rt::MessageRequest message;
  message.text = "La ruta " + *chosen + " tiene más de " + std::to_string(field.width()) +
                 " caracteres, también en su forma corta: no se toma";
  message.icon = rt::Icon::kExclamation;
  message.procedure = procedure;
  rt::Runtime::message(message);
  return false;
}

}  // namespace tavo::frame
