// The string space alone in its file: the DOS image puts it last, above the
// stack, so that the memory block can end just past the texts in use.
#include "base/string_space.h"

u8 string_space[string_space_size];
