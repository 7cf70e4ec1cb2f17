#!/usr/bin/env bash
# The command line end to end: init (with TLS), user add, seed-demo, backup,
# serve over HTTPS on a free loopback port, and a clean stop on SIGTERM.
set -euo pipefail
bin="$1"
command -v curl >/dev/null || { echo "curl is missing"; exit 77; }

dir=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for command in init user seed-demo serve backup settings; do
  "$bin" "$command" --help >/dev/null || fail "$command --help"
done

"$bin" init --data "$dir/data" >/dev/null
[ -f "$dir/data/tls/ca.crt" ] || fail "init made no CA"
[ "$(stat -c %a "$dir/data/tls/server.key")" = 600 ] || fail "server key is readable by others"

printf 'first-password\n' | "$bin" user add office --data "$dir/data" >/dev/null
VESTRA_PASSWORD=second-password "$bin" user add clerk --data "$dir/data" >/dev/null
if printf 'first-password\n' | "$bin" user add office --data "$dir/data" 2>/dev/null; then fail "duplicate user"; fi
if printf 'short\n' | "$bin" user add tiny --data "$dir/data" 2>/dev/null; then fail "short password"; fi
if cat "$dir/data"/vestra.db* | grep -a -q first-password; then fail "password stored in clear"; fi

"$bin" seed-demo --data "$dir/data" --students 30 >/dev/null
if "$bin" seed-demo --data "$dir/data" 2>/dev/null; then fail "seeded twice"; fi

"$bin" backup --data "$dir/data" --to "$dir/copy.db" --time-limit 60 >/dev/null
[ "$(head -c 15 "$dir/copy.db")" = "SQLite format 3" ] || fail "backup is not a database"
[ ! -e "$dir/copy.db-wal" ] && [ ! -e "$dir/copy.db.part" ] || fail "backup left a log or a part file"
if "$bin" backup --data "$dir/data" --to "$dir/other.db" --time-limit 0 2>/dev/null; then fail "time limit 0 accepted"; fi

if "$bin" serve --data "$dir/data" --listen 0.0.0.0:0 --insecure-http 2>/dev/null; then
  fail "plain HTTP accepted on a public address"
fi

"$bin" serve --data "$dir/data" --listen 127.0.0.1:0 --port-file "$dir/port" --quiet >"$dir/out" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
[ -s "$dir/port" ] || fail "server did not start"
url="https://127.0.0.1:$(cat "$dir/port")"
grep -q "listening on $url" "$dir/out" || fail "no listening line"

login=$(curl -sS --cacert "$dir/data/tls/ca.crt" "$url/api/login" -H 'Content-Type: application/json' \
  -d '{"username":"office","password":"first-password","device_id":"cli"}')
token=$(printf '%s' "$login" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
[ ${#token} = 64 ] || fail "no token in $login"
students=$(curl -sS --cacert "$dir/data/tls/ca.crt" -H "Authorization: Bearer $token" "$url/api/students")
printf '%s' "$students" | grep -q '"total":30' || fail "expected 30 students"

kill -TERM "$server_pid"
for _ in $(seq 1 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server_pid" 2>/dev/null; then fail "server ignored SIGTERM"; fi
wait "$server_pid" || fail "server exited with an error"
server_pid=""
echo "command line OK"
