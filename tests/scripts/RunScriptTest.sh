#!/usr/bin/env bash
# scripts/run with this build's programs, in folders of its own: it starts the service (on free ports when the
# default ones are taken) or reuses the one running for its folder (never another folder's that holds the ports its
# ports file names), points the client at it, starts a second client with data, settings and runtime folders of its
# own beside a first one, stops loudly when the service cannot start, and Ctrl+C or a TERM ends the client and the
# service it started. On a built tree it asks the package database once and does not configure the build again;
# scripts/setup installs only what is missing.
#   RunScriptTest.sh <source root> <folder of the built programs>
set -uo pipefail
root=$1
bin=$2
work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export VORBEL_RUN_BIN=$bin XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
demo=$work/demo
export VORBEL_DEMO_DIR=$demo
ports=$demo/devserver/ports
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Waits up to the given seconds for the command to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
child_named() { pgrep -P "$1" -f "/$2( |\$)" | head -n 1; }
port_of() { sed -n "s/^$1=//p" "$2" | head -n 1; }

# Starts scripts/run in a process group of its own, with Ctrl+C not ignored (as a terminal runs it: job control
# is on for that), and waits for its client.
script_pid=""
client_pid=""
server_pid=""
run_command=("$root/scripts/run")
start_run() {
  set -m
  "${run_command[@]}" >"$work/out" 2>&1 &
  script_pid=$!
  set +m
  started+=("$script_pid")
  client_pid=""
  wait_for 180 eval 'client_pid=$(child_named $script_pid vorbel); [ -n "$client_pid" ]' || { fail "no client started"; cat "$work/out" >&2; return 1; }
  server_pid=$(child_named "$script_pid" vorbel-devserver)
  wait_for 180 test -s "$ports" || fail "no ports file"
}
# The script and everything it started end within a minute (seconds on a quiet machine).
expect_all_ended() {
  wait_for 60 gone "$script_pid" || fail "$1: the script is still running"
  wait_for 60 gone "$client_pid" || fail "$1: the client is still running"
  [ -z "$server_pid" ] || wait_for 60 gone "$server_pid" || fail "$1: the service is still running"
}

# 1. The default ports are taken (by another service here): the service takes free ones and the client is told.
"$bin/vorbel-devserver" --data "$work/blocker" >/dev/null 2>&1 &
blocker=$!
started+=("$blocker")
# When the ports are someone else's already, so much the better: the blocker then ends at once, with no ports file.
wait_for 180 eval 'test -s "$work/blocker/ports" || gone $blocker' || true
if start_run; then
  messaging=$(port_of messaging "$ports")
  web=$(port_of web "$ports")
  [ "$messaging" != 23018 ] || fail "the service kept the taken port"
  grep -q "trying free ports" "$work/out" || fail "no word about the taken ports"
  stage=$demo/data/Quillfen/stage.ini
  grep -qx "port=$messaging" "$stage" || fail "stage.ini does not name the service's messaging port"
  grep -qx "url=http://127.0.0.1:$web/pcSetupFile.do?method=getClientInfo" "$stage" || fail "stage.ini lacks the version query"
  grep -qx "download=http://127.0.0.1:$web" "$stage" || fail "stage.ini lacks the download host"
  [ -n "$server_pid" ] || fail "the script did not start the service"
  kill -TERM "$script_pid"
  expect_all_ended "TERM"
fi

# 2. Ctrl+C in the terminal: the whole process group gets SIGINT.
if start_run; then
  kill -INT -- "-$script_pid"
  expect_all_ended "Ctrl+C"
fi

# 3. A service already running for the folder is reused, and left running with its files.
rm -f "$ports"  # left by the service of the last run
"$bin/vorbel-devserver" --data "$demo/devserver" --free-ports >/dev/null 2>&1 &
own=$!
started+=("$own")
wait_for 180 test -s "$ports" || fail "the folder's own service did not start"
before=$(cat "$ports")
if start_run; then
  grep -q "reusing" "$work/out" || { fail "the running service was not reused"; cat "$work/out" >&2; }
  [ -z "$server_pid" ] || fail "a second service was started"
  kill -TERM "$script_pid"
  expect_all_ended "reuse"
  alive "$own" || fail "the reused service was stopped"
  [ "$(cat "$ports" 2>/dev/null)" = "$before" ] || fail "the running service's ports file was touched"
fi
kill -TERM "$own"
wait "$own" 2>/dev/null

# 3b. A second client (--second) beside a running first one: it reuses the first run's service, keeps its data,
# settings and single-instance runtime folder apart, and ending it leaves the first client and the service running.
env_of() { tr '\0' '\n' <"/proc/$1/environ" | sed -n "s/^$2=//p"; }
if start_run; then
  first_script=$script_pid first_client=$client_pid first_server=$server_pid
  run_command=("$root/scripts/run" --second)
  if start_run; then
    grep -q "reusing" "$work/out" || fail "the second client did not reuse the running service"
    [ -z "$server_pid" ] || fail "the second client started a service of its own"
    [ "$(env_of "$client_pid" XDG_DATA_HOME)" = "$demo/second/data" ] || fail "the second client shares the data folder"
    [ "$(env_of "$client_pid" XDG_CONFIG_HOME)" = "$demo/second/config" ] || fail "the second client shares the settings"
    second_runtime=$(env_of "$client_pid" XDG_RUNTIME_DIR)
    [ -n "$second_runtime" ] && [ "$second_runtime" != "$XDG_RUNTIME_DIR" ] || fail "the second client shares the runtime folder"
    [ "$(stat -c %a "$second_runtime" 2>/dev/null)" = 700 ] || fail "the second runtime folder is not private"
    grep -qx "port=$(port_of messaging "$ports")" "$demo/second/data/Quillfen/stage.ini" || fail "the second client's stage.ini does not name the service"
    kill -TERM "$script_pid"
    expect_all_ended "second client"
    [ ! -e "$second_runtime" ] || fail "the second runtime folder was left behind"
    alive "$first_client" || fail "ending the second client ended the first"
    alive "$first_server" || fail "ending the second client ended the service"
  fi
  run_command=("$root/scripts/run")
  script_pid=$first_script client_pid=$first_client server_pid=$first_server
  kill -TERM "$script_pid"
  expect_all_ended "first of two clients"
fi

# 3c. A demo folder reached through a link, its real name holding a space and a backslash: the service that a run
# through the link started serves that very folder, so a run given the real name (a second client) reuses it.
odd="$work/odd \\ demo"
mkdir -p "$odd"
ln -s "$odd" "$work/odd-link"
saved_ports=$ports
ports=$odd/devserver/ports
run_command=(env "VORBEL_DEMO_DIR=$work/odd-link" "$root/scripts/run")
if start_run; then
  first_script=$script_pid first_client=$client_pid first_server=$server_pid
  [ -n "$server_pid" ] || fail "the run through the link did not start the folder's service"
  run_command=(env "VORBEL_DEMO_DIR=$odd" "$root/scripts/run" --second)
  if start_run; then
    grep -q "reusing" "$work/out" || { fail "the folder's service, started through a link, was not reused"; cat "$work/out" >&2; }
    [ -z "$server_pid" ] || fail "a second service was started for a folder reached through a link"
    kill -TERM "$script_pid"
    expect_all_ended "second client by the real name"
  fi
  script_pid=$first_script client_pid=$first_client server_pid=$first_server
  kill -TERM "$script_pid"
  expect_all_ended "run through a link"
fi
ports=$saved_ports
run_command=("$root/scripts/run")

# 3d. The folder's service has ended and left its ports file, and another folder's service holds those ports now:
# that service is not reused (its accounts and messages are another demo's); the folder gets a service of its own and
# the other one goes on untouched.
other=$work/other
"$bin/vorbel-devserver" --data "$other" --free-ports >/dev/null 2>&1 &
other_pid=$!
started+=("$other_pid")
wait_for 180 test -s "$other/ports" || fail "the other folder's service did not start"
mkdir -p "$demo/devserver"
cp "$other/ports" "$ports"
other_ports=$(cat "$other/ports")
if start_run; then
  ! grep -q "reusing" "$work/out" || fail "another folder's service was reused"
  [ -n "$server_pid" ] || fail "the folder's own service was not started"
  messaging=$(port_of messaging "$ports")
  [ "$messaging" != "$(port_of messaging "$other/ports")" ] || fail "the ports file still names the other service"
  grep -qx "port=$messaging" "$demo/data/Quillfen/stage.ini" || fail "stage.ini does not name the folder's own service"
  kill -TERM "$script_pid"
  expect_all_ended "another folder's service on the ports"
  alive "$other_pid" || fail "the other folder's service was stopped"
  [ "$(cat "$other/ports" 2>/dev/null)" = "$other_ports" ] || fail "the other service's ports file was touched"
fi
kill -TERM "$other_pid"
wait "$other_pid" 2>/dev/null

# 3e. A service already running for the folder keeps the options it was started with: the run says so, and the
# service's option does not go to the client either.
rm -f "$ports"  # left by the service of the last run
"$bin/vorbel-devserver" --data "$demo/devserver" --free-ports >/dev/null 2>&1 &
own=$!
started+=("$own")
wait_for 180 test -s "$ports" || fail "the folder's own service did not start"
run_command=("$root/scripts/run" --hostile-stickers)
if start_run; then
  grep -q "reusing" "$work/out" || fail "the running service was not reused"
  grep -q "keeps the options it was started with, not --hostile-stickers" "$work/out" ||
    { fail "no word that the reused service keeps its options"; cat "$work/out" >&2; }
  ! tr '\0' '\n' <"/proc/$client_pid/cmdline" | grep -qx -- --hostile-stickers || fail "the service's option went to the client"
  kill -TERM "$script_pid"
  expect_all_ended "reuse with an option"
fi
run_command=("$root/scripts/run")
kill -TERM "$own"
wait "$own" 2>/dev/null

# 3f. Which program gets which argument, with stand-ins that note theirs: the service's options (a package named from
# where the script was started) go to the service it starts, also for a second client; --second is the script's own;
# the rest go to the client.
standins=$work/standins
mkdir -p "$standins" "$work/caller"
cat >"$standins/vorbel-devserver" <<'STANDIN'
#!/bin/sh
data=
prev=
for a; do [ "$prev" = --data ] && data=$a; prev=$a; done
printf '%s\n' "$@" >"$data/arguments"
printf 'messaging=1\nweb=2\ncontrol=3\nfile=4\n' >"$data/ports"
exec sleep 300
STANDIN
cat >"$standins/vorbel" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$@" >"$XDG_DATA_HOME/arguments"
STANDIN
chmod +x "$standins"/*
for second in "" --second; do
  folder=$work/standin-demo$second
  (cd "$work/caller" && VORBEL_RUN_BIN=$standins VORBEL_DEMO_DIR=$folder \
    "$root/scripts/run" --hostile-stickers $second /ROOM:1:x --update-package offer.pkg -style fusion) \
    >"$work/out" 2>&1 || { fail "the run with stand-ins failed ($second)"; cat "$work/out" >&2; }
  client=$folder/data
  [ -z "$second" ] || client=$folder/second/data
  expected=$(printf '%s\n' --data "$folder/devserver" --demo --hostile-stickers --update-package "$work/caller/offer.pkg")
  [ "$(cat "$folder/devserver/arguments" 2>/dev/null)" = "$expected" ] ||
    { fail "the service was not given its options ($second):"; cat "$folder/devserver/arguments" >&2; }
  [ "$(cat "$client/arguments" 2>/dev/null)" = "$(printf '%s\n' /ROOM:1:x -style fusion)" ] ||
    { fail "the client was not given just its own arguments ($second):"; cat "$client/arguments" >&2; }
done

# 4. A built tree (a copy of the scripts beside a configured build whose programs are this build's): the package
# database is asked once for every package, the build is not configured again, and the client starts. The tools
# are stand-ins that note their calls.
tree=$work/tree
stubs=$work/stubs
calls=$work/calls
mkdir -p "$tree/scripts" "$tree/build" "$stubs"
cp "$root/scripts/run" "$root/scripts/setup" "$tree/scripts/"
touch "$tree/build/CMakeCache.txt" "$tree/build/build.ninja"
ln -s "$bin" "$tree/build/bin"
for tool in cmake apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$stubs/$tool"
done
# Every package named is installed, except the one STUB_MISSING names.
cat >"$stubs/dpkg-query" <<EOF
#!/bin/sh
echo "dpkg-query \$*" >>"$calls"
for p; do
  case "\$p" in -*|"\${STUB_MISSING:-}") ;; *) echo "\$p ii " ;; esac
done
EOF
chmod +x "$stubs"/*
saved_ports=$ports
ports=$work/demo-built/devserver/ports
run_command=(env -u VORBEL_RUN_BIN "VORBEL_DEMO_DIR=$work/demo-built" "PATH=$stubs:$PATH" "$tree/scripts/run")
if start_run; then
  [ "$(grep -c '^dpkg-query' "$calls")" -eq 1 ] || fail "the package database was not asked exactly once"
  ! grep -q '^cmake -S' "$calls" || fail "the built tree was configured again"
  grep -q '^cmake --build' "$calls" || fail "the built tree was not brought up to date"
  ! grep -q 'apt-get' "$calls" || fail "packages were installed on a complete machine"
  kill -TERM "$script_pid"
  expect_all_ended "built tree"
fi
ports=$saved_ports
run_command=("$root/scripts/run")
: >"$calls"
STUB_MISSING=fonts-noto-color-emoji PATH="$stubs:$PATH" "$tree/scripts/setup" || fail "setup failed"
grep -Eq 'apt-get install( -[^ ]+)* fonts-noto-color-emoji$' "$calls" || { fail "setup did not install just the missing package"; cat "$calls" >&2; }

# 5. A service that cannot start ends the script with its own message.
rm -rf "$demo/devserver"
mkdir -p "$demo/devserver/devserver.db"  # a folder where its database would be
"$root/scripts/run" >"$work/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the script went on without a service"
grep -q "^vorbel-devserver: " "$work/out" || fail "the service's own message is missing"
grep -q "could not start" "$work/out" || fail "the script did not say so"

[ "$failures" -eq 0 ] && echo "all scripts/run checks passed"
exit "$((failures > 0))"
