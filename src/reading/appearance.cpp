// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::mm8Click() {
}

void TForm1::mm9Click() {
}

void TForm1::mm10Click() {
}

void TForm1::mm11Click() {
}

void TForm1::mm21Click() {
}

void TForm1::mm22Click() {
}

} // namespace scrivlet
