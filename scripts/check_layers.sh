#!/usr/bin/env bash
# The desktop app's include rule, checked on every "#include "…"" in app/:
#
#   core/                 includes core/ only
#   shared/               includes core/ and shared/
#   features/F/           includes core/, shared/, features/F/, and of another
#                         feature G only features/G/domain/
#   app level (app/*.cpp) the composition root: includes anything
#
# Includes still waiting to be moved behind the rule are listed, one
# "FILE includes HEADER" a line, in scripts/include_rule_pending.txt; the list
# may only shrink: an include not listed fails, and so does a listed one that
# is gone (take it off the list).
#
# Usage: check_layers.sh [APP_DIR]        check (default: app/ of this repository)
#        check_layers.sh --self-test      show that a planted wrong include fails
#
# Prints every include that breaks the rule and exits 1 when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

check() {
  local app_dir=$1
  (cd "$app_dir" && find core shared features -name '*.h' -o -name '*.cpp' 2>/dev/null | sort |
    xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true) |
  awk -F: '
    function layer(path,   parts) {
      split(path, parts, "/")
      if (parts[1] == "features") return "features/" parts[2]
      if (parts[1] == "core" || parts[1] == "shared") return parts[1]
      return "app"
    }
    {
      file = $1; line = $2
      text = $0; sub(/^[^:]*:[^:]*:/, "", text)
      included = text; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
      # Only the project'"'"'s own folders are checked; "ui_x.h" and the like are not.
      if (included !~ /^(core|shared|features)\// && included !~ /^[a-z_]+\.h$/) next
      if (included ~ /^[a-z_]+\.h$/ && included !~ /^(app|startup|offline_session|statement_command)\.h$/) next
      from = layer(file); to = layer(included)
      bad = 0
      if (from == "core" && to != "core") bad = 1
      else if (from == "shared" && to != "core" && to != "shared") bad = 1
      else if (from ~ /^features\//) {
        if (to == "app") bad = 1
        else if (to ~ /^features\// && to != from) {
          split(included, parts, "/")
          if (parts[3] != "domain") bad = 1
        }
      }
      if (bad) printf "%s includes %s\n", file, included
    }
  ' | sort -u
}

# check APP_DIR PENDING_FILE: the includes that break the rule and are not
# pending, then the pending ones that no longer occur.
verdict() {
  local found pending
  found=$(check "$1")
  pending=$( (grep -v '^#' "$2" 2>/dev/null || true) | sed '/^$/d' | sort -u)
  local status=0
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    if ! grep -qxF "$line" <<<"$pending"; then echo "breaks the rule: $line"; status=1; fi
  done <<<"$found"
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    if ! grep -qxF "$line" <<<"$found"; then echo "no longer pending, take it off the list: $line"; status=1; fi
  done <<<"$pending"
  return $status
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/core/x" "$tmp/features/a/domain" "$tmp/features/a/data" "$tmp/features/b/presentation"
  printf '#include "core/x/y.h"\n' >"$tmp/core/x/ok.cpp"
  printf '#include "features/a/domain/e.h"\n#include "shared/w.h"\n' >"$tmp/features/b/presentation/ok.cpp"
  verdict "$tmp" /dev/null >/dev/null || { echo "self-test: a tree that keeps the rule was refused"; exit 1; }
  for planted in 'core/x/bad.cpp:#include "features/a/domain/e.h"' \
                 'features/b/presentation/bad.cpp:#include "features/a/data/r.h"' \
                 'features/a/data/bad.cpp:#include "app.h"'; do
    file=${planted%%:*}
    printf '%s\n' "${planted#*:}" >"$tmp/$file"
    if verdict "$tmp" /dev/null >/dev/null; then
      echo "self-test: the planted include in $file was not found"; exit 1
    fi
    rm "$tmp/$file"
  done
  echo "self-test: the rule holds on a clean tree and fails on each planted include"
  exit 0
fi

if verdict "${1:-$root/app}" "$root/scripts/include_rule_pending.txt"; then
  echo "include rule: kept ($( (grep -v "^#" "$root/scripts/include_rule_pending.txt" || true) | sed "/^$/d" | wc -l) includes still pending)"
else
  echo "include rule: broken by the includes above"
  exit 1
fi
