#!/bin/sh
# Starts the installed demo. The program opens its pictures by their bare names in the
# working directory: started in a folder that holds a "fondo.pcx", it runs there on that
# folder's pictures; anywhere else it runs in the installed pictures' folder.
here=$(dirname "$(readlink -f "$0")")
if [ ! -e fondo.pcx ] && [ ! -L fondo.pcx ]; then
  cd "$here/@FFX_PICTURES_FROM_BIN@" || exit 1
fi
exec "$here/@FFX_PROGRAM_FROM_BIN@" "$@"
