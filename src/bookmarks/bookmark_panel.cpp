// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::mm1Click() {
}

void TForm1::Panel5Click() {
}

void TForm1::Panel6Click() {
}

void TForm1::Panel7Click() {
}

} // namespace scrivlet
