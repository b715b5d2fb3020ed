#!/bin/sh
# A scanner that ignores Ctrl-C and never ends.
trap "" INT
echo holding
while :; do sleep 1; done
