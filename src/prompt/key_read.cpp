#include "prompt/key_read.h"

void start_key_read() {}
