// The dialogs' error bell, silent while option B is in force.
#include "access/ring_bell.h"

#include "platform/console_services.h"
#include "state/program_state.h"

void ring_bell() {
    if (settings.error_bell == 1) write_standard_output("\a");
}
