// The alarm after a refused access: the alarm program, or the built-in one.
#pragma once

[[noreturn]] void raise_alarm();
