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

# Roles: the first account is an admin, later ones clerks unless --role says
# otherwise; "user list" shows names and roles, never a password or hash.
VESTRA_PASSWORD=third-password "$bin" user add boss --role admin --data "$dir/data" >/dev/null
listing=$("$bin" user list --data "$dir/data")
expected=$(printf 'boss\tadmin\nclerk\tclerk\noffice\tadmin')
[ "$listing" = "$expected" ] || fail "user list gave: $listing"
if printf '%s' "$listing" | grep -q -e '\$' -e password; then fail "user list shows a password or hash"; fi
"$bin" user role clerk admin --data "$dir/data" >/dev/null
"$bin" user list --data "$dir/data" | grep -q "^clerk	admin$" || fail "role not changed to admin"
"$bin" user role clerk clerk --data "$dir/data" >/dev/null
"$bin" user list --data "$dir/data" | grep -q "^clerk	clerk$" || fail "role not changed back to clerk"
for bad in "user role clerk boss" "user role nobody clerk" "user role clerk" "user list extra"; do
  if "$bin" $bad --data "$dir/data" 2>/dev/null; then fail "accepted: $bad"; fi
done
# A wrong role is refused before a password is asked for (stdin is closed).
if "$bin" user add other --role boss --data "$dir/data" </dev/null 2>/dev/null; then fail "accepted role boss"; fi
"$bin" user list --data "$dir/data" | grep -q "^other" && fail "an account with a wrong role was added"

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
printf '%s' "$login" | grep -q '"role":"admin"' || fail "no admin role in $login"

# The clerk signs in as a clerk and may not change the settings.
clerk_login=$(curl -sS --cacert "$dir/data/tls/ca.crt" "$url/api/login" -H 'Content-Type: application/json' \
  -d '{"username":"clerk","password":"second-password","device_id":"cli"}')
printf '%s' "$clerk_login" | grep -q '"role":"clerk"' || fail "no clerk role in $clerk_login"
clerk_token=$(printf '%s' "$clerk_login" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
status=$(curl -sS -o /dev/null -w '%{http_code}' --cacert "$dir/data/tls/ca.crt" \
  -H "Authorization: Bearer $clerk_token" -H 'Content-Type: application/json' \
  -d '{"late_days_threshold":10}' "$url/api/settings/late-payers")
[ "$status" = 403 ] || fail "a clerk changed the settings (status $status)"

kill -TERM "$server_pid"
for _ in $(seq 1 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server_pid" 2>/dev/null; then fail "server ignored SIGTERM"; fi
wait "$server_pid" || fail "server exited with an error"
server_pid=""
echo "command line OK"
