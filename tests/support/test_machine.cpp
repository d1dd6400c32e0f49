// Placeholder: the test machine lands with the foundation work.
#include "support/test_machine.h"
