// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::mm4Click() {
}

} // namespace scrivlet
