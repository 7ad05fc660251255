// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

CloseVerdict TForm1::FormClose() {
  return CloseVerdict::Proceed;
}

} // namespace scrivlet
