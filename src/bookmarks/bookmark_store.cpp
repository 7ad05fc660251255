// Not built yet: these commands do nothing until their subsystem lands.
#include "shell/tform1.h"

namespace scrivlet {

void TForm1::SaveReadingPosition() {
}

void TForm1::LoadFileBookmarks(FillWhenWrapped /*fillWhenWrapped*/) {
}

void TForm1::PurgeBookmarkStore() {
}

} // namespace scrivlet
