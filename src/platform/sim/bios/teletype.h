// The teletype of the console device: what DOS writes to CON and what the
// shell's messages write, drawn on the simulated display.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace sim {

// Bytes written through DOS to the console device, as DOSBox's CON draws
// them: teletype output in the attribute already on the screen, a line
// feed starting the next row at its first column (DOSBox puts in the
// carriage return a lone line feed lacks), the whole screen scrolled in
// 07h past the last row.
void write_console(Machine &m, const std::string &bytes);

} // namespace sim
