#!/usr/bin/env bash
# Every script in scripts/ answers --help and -h with a short usage (status 0,
# a "Usage: scripts/NAME" line, at most 15 lines) and does nothing else: the
# tools a script would start (cmake, ninja, apt-get, git, ...) are stand-ins
# here that leave a mark, and none may be reached.
#   tests/shell/scripts_help.sh SOURCE_DIR
set -uo pipefail
src="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in cmake ctest ninja apt-get apt dpkg-query sudo git clang-format clang clang++ emcmake node python3 xargs; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/reached"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
failed=0
count=0
for script in "$src"/scripts/*; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  name="$(basename "$script")"
  count=$((count + 1))
  for flag in --help -h; do
    rm -f "$work/reached"
    out="$(cd "$work" && PATH="$work/bin:$PATH" "$script" "$flag" 2>&1)"
    status=$?
    lines="$(printf '%s\n' "$out" | wc -l)"
    problem=""
    if [ -e "$work/reached" ]; then problem="it went on to run: $(head -1 "$work/reached")"
    elif [ "$status" -ne 0 ]; then problem="exit status $status"
    elif ! printf '%s\n' "$out" | grep -q "^Usage: scripts/$name\b"; then problem="no \"Usage: scripts/$name\" line"
    elif [ "$lines" -gt 15 ]; then problem="$lines lines, not a short usage"
    elif [ -n "$(ls -A "$work" | grep -v '^bin$')" ]; then problem="it left files behind"
    fi
    if [ -n "$problem" ]; then
      echo "scripts/$name $flag: $problem" >&2
      printf '%s\n' "$out" | head -20 | sed 's/^/  | /' >&2
      failed=1
    fi
  done
done
if [ "$count" -lt 9 ]; then
  echo "only $count scripts found in $src/scripts" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "scripts_help: $count scripts answer --help and -h"
exit "$failed"
