// The error bell of the dialogs: "\a" on standard output, only when the
// bell is on (option B turns it off).
#pragma once

void ring_bell();
