#!/usr/bin/env bash
# checkout_state (scripts/checkout-state.sh) in a small repository of its own
# with ignored folders: each change of the table must change the state it
# prints, except one under build/, which the test command itself writes.
#   checkout-state-test.sh CHECKOUT-STATE-SCRIPT
set -euo pipefail
source "$1"
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
cd "$repo"
git init -q .
printf '/build/\n/demo/\n/out put/\n' >.gitignore
echo tracked >tracked.txt
git add .gitignore tracked.txt
git -c user.name=t -c user.email=t@t commit -q -m start
mkdir -p demo/old build "out put"
echo a >demo/a
echo old >demo/old/file
echo c >"out put/c"

failed=0
while IFS='|' read -r expect what change; do
  before=$(checkout_state)
  eval "$change"
  after=$(checkout_state)
  if [ "$expect" = changed ] && [ "$before" = "$after" ]; then
    echo "FAIL: $what did not change the checkout state:"
    printf '%s\n' "$after" | sed 's/^/    /'
    failed=1
  elif [ "$expect" = same ] && [ "$before" != "$after" ]; then
    echo "FAIL: $what changed the checkout state:"
    diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | sed 's/^/    /' || true
    failed=1
  else
    echo "ok: $what"
  fi
done <<'CASES'
changed|a new file in an ignored folder that already exists|echo new >demo/new.txt
changed|a new file in a folder inside an ignored folder|echo deep >demo/old/deep.txt
changed|a file of an ignored folder rewritten with content of the same size|echo b >demo/a
changed|a file of an ignored folder removed|rm demo/old/file
changed|a link added in an ignored folder|ln -s a demo/link
changed|a new file in an ignored folder with a space in its name|echo d >"out put/d"
changed|a new untracked file|echo u >untracked.txt
changed|a tracked file changed|echo changed >tracked.txt
same|a new file under build/|echo b >build/b
CASES
exit "$failed"
