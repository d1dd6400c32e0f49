// The fixed lines of the hand-over AUTOEXEC.BAT and of the restart batch:
// what the switch writes, and what the host's restore knows as VEMRO's own.
#pragma once

// "ECHO OFF", then an ECHO that erases its own line on the screen.
inline constexpr char hand_over_echo_off[] =
    "ECHO OFF\nECHO \x1b"
    "M\x1b[2K\n";
inline constexpr char restart_batch_head[] = ":======  VEMRO ReStartUp BAT  ======:\n";
inline constexpr char delete_autoexec_line[] = "DEL AUTOEXEC.BAT\n";
inline constexpr char delete_config_line[] = "DEL CONFIG.SYS\n";
inline constexpr char restore_autoexec_line[] = "REN VEMRO_A.TMP AUTOEXEC.BAT\n";
inline constexpr char restore_config_line[] = "REN VEMRO_C.TMP CONFIG.SYS\n";
inline constexpr char restoring_end_line[] = "ECHO ON\n";
