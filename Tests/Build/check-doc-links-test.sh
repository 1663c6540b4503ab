#!/usr/bin/env bash
# The document-link check itself: in a small tree made here, each line of the table is added to a
# document and the check must pass or fail as the table says; then a broken link added to a copy of
# this checkout's own documents must fail the check and be named in its output.
#   Tests/Build/check-doc-links-test.sh [root]   (default: this checkout)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check=$root/scripts/check-doc-links.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/doc-links-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

base=$work/base
mkdir -p "$base/docs" "$base/src"
printf '# Tree\n\nSee [the topic](docs/topic.md).\n' > "$base/README.md"
printf '# Topic\n\nBack to [the README](../README.md).\n' > "$base/docs/topic.md"
printf 'int main() { return 0; }\n' > "$base/src/code.cpp"

failures=0
# document | added text | expected status (0 passes, 1 fails)
cases=(
  "README.md|[a topic](docs/topic.md)|0"
  "README.md|[a missing topic](docs/missing.md)|1"
  "README.md|[the code from the root](/src/code.cpp)|0"
  "docs/topic.md|[a section](../README.md#a-section)|0"
  "docs/topic.md|[a missing file's section](missing.md#part)|1"
  "docs/topic.md|[a folder](../src/)|0"
  "docs/topic.md|[a missing folder](../nowhere/)|1"
  "docs/topic.md|[a source](../src/code.cpp)|0"
  "docs/topic.md|![a missing picture](missing.png \"Title\")|1"
  "docs/topic.md|[an address](https://example.invalid/none)|0"
  "docs/topic.md|[an anchor here](#only-an-anchor)|0"
  "docs/topic.md|\`[in a code span](missing.md)\`|0"
  "docs/topic.md|[ref]: missing.md|1"
  "docs/topic.md|[ref]: ../src/code.cpp|0"
  "docs/sub/deep.md|[up two](../../README.md) and [up one](../topic.md)|0"
  "docs/sub/deep.md|[not beside it](topic.md)|1"
)
for row in "${cases[@]}"; do
  IFS='|' read -r doc text expected <<< "$row"
  tree=$work/case
  rm -rf "$tree"
  cp -r "$base" "$tree"
  mkdir -p "$(dirname "$tree/$doc")"
  printf '\n%s\n' "$text" >> "$tree/$doc"
  status=0
  "$check" "$tree" > "$work/out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAILED: '$text' in $doc: status $status, expected $expected"
    cat "$work/out"
    failures=1
  fi
done

# A fenced block is no link either.
tree=$work/case
rm -rf "$tree"
cp -r "$base" "$tree"
printf '\n```\n[in a fence](missing.md)\n```\n' >> "$tree/docs/topic.md"
if ! "$check" "$tree" > "$work/out" 2>&1; then
  echo "FAILED: a link in a fenced block was checked"
  cat "$work/out"
  failures=1
fi

# A copy of this checkout's documents, the rest of the tree reached through links: one broken link
# added to the README fails the check, which names it.
copy=$work/copy
mkdir -p "$copy"
for entry in "$root"/* "$root"/.[!.]*; do
  name=$(basename "$entry")
  case $name in
    README.md|docs|.git|build*) ;;
    *) ln -s "$entry" "$copy/$name" ;;
  esac
done
cp "$root/README.md" "$copy/README.md"
[ -d "$root/docs" ] && cp -r "$root/docs" "$copy/docs"
printf '\nSee [the vanished notes](docs/vanished-notes.md).\n' >> "$copy/README.md"
status=0
"$check" "$copy" > "$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -q 'the link "docs/vanished-notes.md" names nothing' "$work/out"; then
  echo "FAILED: a broken link in a copy of the documents was not reported"
  cat "$work/out"
  failures=1
fi

if [ $failures -ne 0 ]; then
  exit 1
fi
echo "document-link check ok (${#cases[@]} cases, a fence, a copy of the documents)"
