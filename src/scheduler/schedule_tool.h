// The launch of the external schedule tool KALN on the displayed month.
#pragma once

void launch_schedule_tool();
