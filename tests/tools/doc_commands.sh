#!/usr/bin/env bash
# Every shell command the README and docs/ show (in a ```sh block or after "$ ") is either run
# here or listed in doc-commands.list as one this machine cannot run, so the pages cannot drift
# from the programs. Usage: doc_commands.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
list="$src/tests/tools/doc-commands.list"

# One command per line: continuations joined, a trailing "# comment" and extra blanks dropped.
commands() {
  awk '
    function emit(c) { sub(/[ \t]+#.*$/, "", c); gsub(/[ \t]+/, " ", c); sub(/^ /, "", c); sub(/ $/, "", c);
                       if (c != "" && c !~ /^#/) print c }
    /^```/ { if (inblock) { inblock = 0 } else if ($0 ~ /^```(sh|shell|bash|console)[ \t]*$/) { inblock = 1 }
             else { other = !other }; next }
    {
      line = $0
      if (!inblock && line !~ /^[ \t]*\$ /) next
      if (line ~ /^[ \t]*\$ /) sub(/^[ \t]*\$ /, "", line)
      if (line ~ /\\$/) { sub(/\\$/, "", line); pending = pending line " "; next }
      emit(pending line); pending = ""
    }' "$@"
}

declare -A verdict
while IFS= read -r entry; do
  [[ -z "$entry" || "$entry" == \#* ]] && continue
  kind=${entry%%:*} rest=${entry#*: }
  cmd=${rest%% -- *}
  verdict["$cmd"]=$kind
done < "$list"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$build" "$scratch/build"
for d in tools tests resources docs fuzz; do ln -s "$src/$d" "$scratch/$d"; done

failed=0 ran=0 skipped=0
declare -A seen
while IFS= read -r cmd; do
  [[ -n "${seen[$cmd]:-}" ]] && continue
  seen["$cmd"]=1
  case "${verdict[$cmd]:-}" in
    run)
      if (cd "$scratch" && QT_QPA_PLATFORM=offscreen timeout 120 bash -c "$cmd" </dev/null \
            >"$scratch/out" 2>&1); then
        ran=$((ran + 1))
      else
        echo "FAIL: '$cmd' exited with an error:"; sed 's/^/    /' "$scratch/out" | tail -20
        failed=$((failed + 1))
      fi ;;
    skip) skipped=$((skipped + 1)) ;;
    *) echo "FAIL: '$cmd' is shown in the docs but neither run nor listed as not run in $list"
       failed=$((failed + 1)) ;;
  esac
done < <(cd "$src" && commands README.md docs/*.md)

for cmd in "${!verdict[@]}"; do
  [[ -n "${seen[$cmd]:-}" ]] || { echo "FAIL: '$cmd' is listed but no page shows it any more"; failed=$((failed + 1)); }
done

echo "$ran commands run, $skipped listed as not run here, $failed failed"
[[ $failed -eq 0 ]]
