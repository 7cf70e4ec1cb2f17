# shellcheck shell=bash
# Helpers to run vestra-server with demo data; sourced by scripts/run.sh and
# usable by hand:
#   source scripts/demo_server.sh
#   demo_server_prepare BUILD_DIR DATA_DIR   # once: database, TLS, demo user, demo data
#   demo_server_start BUILD_DIR DATA_DIR PORT # sets DEMO_SERVER_PID, DEMO_CA_CERT, DEMO_SERVER_URL
#   demo_server_stop
# Safe under "set -euo pipefail". The demo user is "admin"; its password is
# VESTRA_DEMO_PASSWORD, or one generated on the first run and kept in
# DATA_DIR/demo-password (mode 600).

DEMO_USER=admin

_demo_server_bin() {
  local bin="$1/server/vestra-server"
  if [ ! -x "$bin" ]; then
    echo "demo server: $bin is missing; build the target vestra-server first" >&2
    return 1
  fi
  printf '%s\n' "$bin"
}

demo_server_prepare() {
  local build="$1" data="$2" bin password
  bin=$(_demo_server_bin "$build") || return 1
  if [ ! -f "$data/vestra.db" ]; then
    "$bin" init --data "$data" || return 1
    if [ -n "${VESTRA_DEMO_PASSWORD:-}" ]; then
      password="$VESTRA_DEMO_PASSWORD"
    else
      password=$(LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16 || true)
      (umask 077 && printf '%s\n' "$password" >"$data/demo-password")
    fi
    # The password goes through standard input, never the command line.
    printf '%s\n' "$password" | "$bin" user add "$DEMO_USER" --data "$data" || return 1
    "$bin" seed-demo --data "$data" || return 1
  fi
  if [ -n "${VESTRA_DEMO_PASSWORD:-}" ]; then
    DEMO_PASSWORD="$VESTRA_DEMO_PASSWORD"
  elif [ -f "$data/demo-password" ]; then
    DEMO_PASSWORD=$(head -n 1 "$data/demo-password")
  else
    DEMO_PASSWORD="(set when $data was created)"
  fi
  echo "demo server: user \"$DEMO_USER\", password \"$DEMO_PASSWORD\""
}

demo_server_start() {
  local build="$1" data="$2" port="$3" bin i code
  bin=$(_demo_server_bin "$build") || return 1
  rm -f "$data/serve.port"
  "$bin" serve --data "$data" --listen "127.0.0.1:$port" --port-file "$data/serve.port" \
    >>"$data/server.log" 2>&1 &
  DEMO_SERVER_PID=$!
  DEMO_CA_CERT="$data/tls/ca.crt"
  for i in $(seq 1 100); do
    if ! kill -0 "$DEMO_SERVER_PID" 2>/dev/null; then
      echo "demo server: it stopped at once; the end of $data/server.log:" >&2
      tail -n 5 "$data/server.log" >&2
      unset DEMO_SERVER_PID
      return 1
    fi
    if [ -s "$data/serve.port" ]; then
      DEMO_SERVER_PORT=$(cat "$data/serve.port")
      DEMO_SERVER_URL="https://127.0.0.1:$DEMO_SERVER_PORT"
      # Any HTTP answer (401 without a token) means it is serving.
      code=$(curl -s -o /dev/null -w '%{http_code}' --cacert "$DEMO_CA_CERT" \
        "$DEMO_SERVER_URL/api/system-constants" 2>/dev/null || true)
      if [ "$code" = 401 ] || ! command -v curl >/dev/null 2>&1; then
        echo "demo server: $DEMO_SERVER_URL (pid $DEMO_SERVER_PID, CA $DEMO_CA_CERT)"
        echo "demo server: user \"$DEMO_USER\", password \"${DEMO_PASSWORD:-see $data/demo-password}\""
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "demo server: no answer after 10 seconds" >&2
  demo_server_stop
  return 1
}

demo_server_stop() {
  if [ -n "${DEMO_SERVER_PID:-}" ]; then
    kill "$DEMO_SERVER_PID" 2>/dev/null || true
    wait "$DEMO_SERVER_PID" 2>/dev/null || true
    unset DEMO_SERVER_PID
  fi
}
