// The launch of the user's editor on the definition data.
#pragma once

void launch_editor(int code);
