#!/bin/sh
# Runs a command under glibc's heap checks: its debugging allocator checks
# every block as it is freed or resized, and fresh and freed memory is
# filled with a pattern. A heap corrupted anywhere in the process, inside
# libraries the sanitizers do not instrument (libvterm) too, then ends it
# with SIGABRT, at the latest when the block is freed.
#
#   tests/with_heap_checks.sh COMMAND [ARG...]
#
# Where the C library has no debugging allocator (before glibc 2.34) the
# loader says so and the command runs with the plain checks.
export LD_PRELOAD="libc_malloc_debug.so.0${LD_PRELOAD:+:$LD_PRELOAD}"
export GLIBC_TUNABLES="glibc.malloc.check=3:glibc.malloc.perturb=165"
exec "$@"
