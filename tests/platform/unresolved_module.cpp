// A module that imports a function no host provides: loading it must fail.
#include <kernel/kernel.h>

extern "C" int tvpq_no_such_import(void);

static int unresolved_init(void) { return tvpq_no_such_import(); }

module_init(unresolved_init);
