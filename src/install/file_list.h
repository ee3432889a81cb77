// The file list QBR: the files an installation deals with (name, resolved location, function) or
// the data files the data-file tools act on (with input, output, path and mark). Each window has a
// list of its own.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ordered_list.h"

namespace tavo::install {

struct QbrEntry {
  std::string archivo;     // QBR:ARCHIVO, 16: the list's key in the installation assistants
  std::string ubicacion;   // QBR:UBICACION, 60
  std::string funcion;     // QBR:FUNCION, 20
  std::uint8_t marca = 0;  // QBR:MARCA: 1 marked
  std::string ouput;       // QBR:OUPUT, 60
  std::string path;        // QBR:PATH, 120
};

using FileList = rt::OrderedList<QbrEntry>;

// Orders entries by name, as the installation assistants keep them.
inline bool byName(const QbrEntry& a, const QbrEntry& b) {
  return a.archivo < b.archivo;
}

}  // namespace tavo::install
