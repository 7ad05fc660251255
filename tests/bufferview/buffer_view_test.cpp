#include "bufferview/buffer_view.h"
