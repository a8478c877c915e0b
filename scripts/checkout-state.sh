# Sourced by scripts/test.sh (and its test): checkout_state prints what git
# sees outside build/ - changed, deleted, new and ignored paths, each with a
# digest of its content - one line each, sorted. git names an ignored folder
# as one entry, so each file and link under it gets a line of its own too.
checkout_state() {
  local entry path sum name
  git status --porcelain=v1 -z --ignored=matching --untracked-files=all |
    while IFS= read -r -d '' entry; do
      path=${entry:3}
      case $path in build/*) continue ;; esac
      printf '%s  %s\n' "$entry" "$(git hash-object -- "$path" 2>/dev/null || echo -)"
      case $entry in
        '!! '*/)
          # Digests in batches: one process for many files.
          find "$path" -type f -print0 2>/dev/null | xargs -0 -r sha1sum -- 2>/dev/null |
            while IFS= read -r sum; do
              name=${sum#*  } sum=${sum%%  *}
              printf '!! %s  %s\n' "$name" "${sum#\\}"
            done
          find "$path" -type l -printf '!! %p  -> %l\n' 2>/dev/null
          ;;
      esac
    done | sort
}
