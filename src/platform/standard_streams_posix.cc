/*
 * POSIX streams translate no line ends, so binary mode needs nothing here.
 */
#include "platform/standard_streams.h"

namespace tavo {

void useBinaryStandardStreams() {}

}  // namespace tavo
