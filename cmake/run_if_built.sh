#!/usr/bin/env bash
# Runs a test that needs another preset's output, or skips it (exit code 77) naming the preset.
# Usage: run_if_built.sh FILE PRESET COMMAND...
needed=$1 preset=$2
shift 2
if [ ! -e "$needed" ]; then
  echo "skipped: needs $needed; build it with: cmake --workflow --preset $preset"
  exit 77
fi
exec "$@"
