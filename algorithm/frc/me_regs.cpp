// ME register images: captured at initialisation, edited per frame and written under the
// write masks.
#include "me_ctrl.h"
