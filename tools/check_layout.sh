#!/bin/sh
# Checks the source tree against the README's Layout section: every folder is listed there,
# every listed folder exists, and every source includes only its own folder and the folders
# listed before it (a unit test may also use the helpers of tests/ and tools/).
# Run from the top of the source tree; prints each fault and exits 1 when there is one.
set -eu
layout=$(awk '/^## Layout/ { on = 1; next } /^## / { on = 0 }
              on && /^    [a-z0-9_]+\/ / { sub(/^    /, ""); sub(/\/.*/, ""); print }' README.md)
[ -n "$layout" ] || { echo "README.md: no Layout section"; exit 1; }
faults=0
fault() { echo "$1"; faults=1; }

# The folders of the tree: not hidden, and no build directory.
for dir in */; do
  dir=${dir%/}
  [ -e "$dir/CMakeCache.txt" ] && continue
  echo "$layout" | grep -qx "$dir" || fault "$dir/: not in the README's layout"
done
for dir in $layout; do
  [ -d "$dir" ] || fault "$dir/: in the README's layout but not in the tree"
done

below=""
for dir in $layout; do
  below="$below $dir"
  for file in "$dir"/*.h "$dir"/*.cc; do
    [ -f "$file" ] || continue
    allowed=$below
    case $file in *_test.cc) allowed="$allowed tests tools" ;; esac
    for used in $(sed -n 's|^#include "\([a-z0-9_]*\)/.*|\1|p' "$file" | sort -u); do
      case " $allowed " in
        *" $used "*) ;;
        *) fault "$file: includes $used/, which is not below $dir/" ;;
      esac
    done
  done
done
exit $faults
