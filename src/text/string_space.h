#pragma once

#include "text/text.h"

extern u8 string_space[string_space_size];
