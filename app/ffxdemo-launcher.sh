#!/bin/sh
# Starts the installed demo from any directory: the program opens its pictures by their
# bare names in the working directory, so it is run inside the installed pictures folder.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/ffxdemo" || exit 1
exec "$here/../libexec/ffxdemo/ffxdemo" "$@"
