#include "velmoc_fixture.h"
