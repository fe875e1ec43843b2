/*
 * On Windows, switches stdin and stdout to binary mode; elsewhere, does nothing.
 */
#include "lsp/transport/binary_stdio.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

namespace trovik::lsp {

void set_binary_stdio() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace trovik::lsp
