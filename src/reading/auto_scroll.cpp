// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::mm18Click() {
}

void TForm1::intervalItemClick(int /*seconds*/) {
}

void TForm1::Timer1Timer() {
}

} // namespace scrivlet
