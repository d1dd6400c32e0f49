// The defaults every pass starts from.
#pragma once

// Applies every default; the option reader calls it first at every pass.
void reset_to_defaults();
