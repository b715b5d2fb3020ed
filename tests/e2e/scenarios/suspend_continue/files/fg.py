# Starts a program as a shell with job control starts a job: in a process
# group of its own, in the foreground of the terminal, with the stop signals
# (which tmux's shell ignores) and those Python ignores at their defaults. A
# stop signal then stops it (the kernel lets one pass for a process group no
# shell could continue, as a program started by tmux's own shell is).
import os
import signal
import sys

os.setpgid(0, 0)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.tcsetpgrp(0, os.getpgrp())
for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ):
    signal.signal(sig, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])
