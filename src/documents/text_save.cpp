// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::mm15Click() {
}

void TForm1::mm16Click() {
}

void TForm1::Label4Click() {
}

} // namespace scrivlet
