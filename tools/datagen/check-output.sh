#!/bin/sh
# Regenerates the data set into a temporary folder and compares each file with
# the checked-in one: check-output.sh <datagen> <data folder>
set -eu
gen=$1
data=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$gen" "$out"
status=0
cd "$out"
for f in $(find . -type f | sort); do
  if ! cmp -s "$f" "$data/$f"; then
    echo "data/${f#./} differs from the generator's output (run: datagen data)"
    status=1
  fi
done
exit $status
