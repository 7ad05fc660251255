// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

bool TForm1::FormShortCut(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {
  return false;
}

void TForm1::Timer2Timer() {
}

void TForm1::mm23Click() {
}

} // namespace scrivlet
