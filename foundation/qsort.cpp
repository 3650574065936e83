// The shuffle and the sort are templates, all in the header; this source
// checks that the header stands on its own.
#include "foundation/qsort.h"
