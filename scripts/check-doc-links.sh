#!/usr/bin/env bash
# Checks the relative links of the documents: every link of README.md and of docs/ (inline
# "[text](target)", images, and reference definitions "[name]: target") must name a file or folder
# that exists. The part after '#' is not checked; links with a scheme (https:, mailto:) and links
# to an anchor of the same file are not checked. Text in code spans and fenced code blocks is no link.
#   scripts/check-doc-links.sh [root]   (default: this checkout)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

documents=()
[ -f README.md ] && documents+=(README.md)
if [ -d docs ]; then
  while IFS= read -r -d '' f; do documents+=("$f"); done < <(find docs -name '*.md' -print0 | sort -z)
fi

# One "line<TAB>target" per link of a document.
links() {
  awk '
    /^[ \t]*(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      if (match(line, /^ ? ? ?\[[^]]+\]:[ \t]+[^ \t]+/)) {
        def = substr(line, RSTART, RLENGTH)
        sub(/^ ? ? ?\[[^]]+\]:[ \t]+/, "", def)
        print NR "\t" def
        next
      }
      while (match(line, /\]\([^)]*\)/)) {
        print NR "\t" substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

broken=0
for doc in "${documents[@]}"; do
  dir=$(dirname "$doc")
  while IFS=$'\t' read -r line target; do
    target=${target%% *}          # an optional title follows a space
    target=${target#<}; target=${target%>}
    if [ -z "$target" ] || [ "${target:0:1}" = '#' ] || [[ $target =~ ^[a-zA-Z][a-zA-Z0-9+.-]*: ]]; then
      continue
    fi
    path=${target%%#*}
    path=${path%%\?*}
    path=${path//%20/ }
    if [ "${path:0:1}" = / ]; then
      resolved=$root$path
    else
      resolved=$dir/$path
    fi
    if [ ! -e "$resolved" ]; then
      echo "$doc:$line: the link \"$target\" names nothing: $resolved does not exist"
      broken=1
    fi
  done < <(links "$doc")
done

if [ $broken -ne 0 ]; then
  exit 1
fi
echo "document links ok (${#documents[@]} documents)"
