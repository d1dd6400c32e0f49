// The attached hooks with the defaults of a standalone run where a hook is
// not set: the real local clock, a short sleep as pump, nothing on output.
#pragma once

#include <cstdint>

std::int64_t machine_local_ms();
void machine_pump(int wait_ms);
void machine_output_tick();
