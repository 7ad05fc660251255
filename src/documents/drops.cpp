// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::WMDropFiles(const QStringList& /*droppedFiles*/) {
}

void TForm1::mm12Click() {
}

bool TForm1::OpenByExtension(const std::string& /*path*/) {
  return false;
}

} // namespace scrivlet
