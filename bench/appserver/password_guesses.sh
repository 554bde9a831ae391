#!/usr/bin/env bash
# How fast passwords can be guessed against a running varsel-appserver once the throttle has
# seen the first failures: several connections send wrong passwords for one user (and, in a
# second round, for many users from the one address) as fast as the server answers, and every
# answer that looked at the password (401) counts as a guess; the throttle's refusals (429)
# do not.
#
#   bench/appserver/password_guesses.sh BUILD_DIR [SECONDS] [CONNECTIONS]
set -euo pipefail
build=${1:?build folder, e.g. build}
seconds=${2:-20}
conns=${3:-8}
server="$build/appserver/varsel-appserver"
work=$(mktemp -d /tmp/varsel-guess.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

"$server" --db "sqlite:$work/v.db" --parts 300 --bind 127.0.0.1 --port 0 --web-port 0 >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
for _ in $(seq 600); do grep -q listening "$work/server.out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on [^ ]*:\([0-9]*\) web.*/\1/p' "$work/server.out")
[ -n "$port" ] || { cat "$work/server.err" >&2; exit 1; }
url="http://127.0.0.1:$port/datasnap/rest/TServerMethods1/%22CariEkstreVer%22/"

command -v wrk >/dev/null || { echo "wrk is missing (scripts/bootstrap installs it)" >&2; exit 1; }

# wrk sends the guesses: each request another password, for the users given, round robin;
# every answer that looked at the password (401) counts as a guess, the throttle's refusals
# (429) do not.
round() {
    local what=$1; shift
    {
        python3 - "$@" <<'PY'
import base64, sys
users = sys.argv[1:]
print("local auths = {")
for i in range(2000):
    user = users[i % len(users)]
    print('"Basic %s",' % base64.b64encode(("%s:x%05d" % (user, i)).encode()).decode())
print("}")
PY
        cat <<'LUA'
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) checked = 0; answered = 0; n = math.random(#auths) end
wrk.method = "POST"
wrk.body = '{"_parameters":[1]}'
function request()
    n = n % #auths + 1
    return wrk.format(nil, nil, {["Authorization"] = auths[n]})
end
function response(status, headers, body)
    answered = answered + 1
    if status == 401 then checked = checked + 1 end
end
function done(summary, latency, requests)
    local c, a = 0, 0
    for _, t in ipairs(threads) do c = c + t:get("checked"); a = a + t:get("answered") end
    io.write(string.format("RESULT %d %d\n", a, c))
end
LUA
    } >"$work/guess.lua"
    local result
    result=$(wrk -t2 -c"$conns" -d"${seconds}s" -s "$work/guess.lua" "$url" | sed -n 's/^RESULT //p')
    set -- $result
    awk -v w="$what" -v a="$1" -v c="$2" -v s="$seconds" \
        'BEGIN { printf "%s: %d requests in %d s (%.0f a second), %d passwords checked: %.2f guesses per second\n", w, a, s, a / s, c, c / s }'
}

round "one user, $conns connections" BAYI
users=()
for i in $(seq 50); do users+=("KULLANICI$i"); done
round "50 users from one address, $conns connections" "${users[@]}"
