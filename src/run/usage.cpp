#include "run/usage.h"

#include "console/console.h"

void write_usage_text() {
  write_line("Syntax Error."_t);
  write_line("Proper syntax should be:"_t);
  write_line("          QUILDO Source Drive: Drive:\\DestinationPath"_t);
  write_line("      Ex: QUILDO B: D:\\FILES"_t);
}
