// Placeholder: the definition-file reader is built with the main screen; this
// file goes when it lands.
#include "deffile/definition_reader.h"

std::int16_t read_definitions() { return 26; }
