#include "catalogue/walk.h"

void walk_catalogue(Text, Text) {}
