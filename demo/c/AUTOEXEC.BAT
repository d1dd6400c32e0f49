@ECHO OFF
PROMPT C$G
ECHO The disk image of drive C: booted its own AUTOEXEC.BAT.
