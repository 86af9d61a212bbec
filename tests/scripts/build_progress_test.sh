#!/usr/bin/env bash
# scripts/run-lib/build-progress alone, fed what a build says: ninja's step
# lines become progress (the checks of the build's own files not counted),
# every line reaches the log stamped, errors (a full disk among them) show
# (at most a screenful) and the compiler's warnings are counted (not
# wayland-scanner's notes on a system's protocol file); on a terminal the line shows
# a clock from the first second, before any step has ended and while lines
# come without steps, and a signal ends it with its line ended.
#
# usage: build_progress_test.sh SOURCE_DIR
set -euo pipefail
progress="$1/scripts/run-lib/build-progress"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/build.log"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Away from a terminal: the steps as they end, announced by the first.
out=$(printf '%s\n' "[0/2] Re-checking globbed directories..." "[1/3] Building CXX object a.o" \
        "a.cpp:3:1: warning: unused variable" \
        "/usr/share/plasma-wayland-protocols/plasma-window-management.xml:64: warning: since version not increasing" \
        "[2/3] Building CXX object b.o" \
        "b.cpp:7:2: error: expected ';'" "FAILED: b.o" "ar: libc.a: No space left on device" \
        "[3/3] Linking CXX executable c" |
      "$progress" 0 "$log" "run: building the suite")
expected="run: building 3 steps; the compiler's messages go to $log
run: 1 of 3 steps built (33%)
b.cpp:7:2: error: expected ';'
FAILED: b.o
ar: libc.a: No space left on device
run: 3 of 3 steps built (100%)
run: the compiler gave 1 warning(s); they are in $log"
# Step lines come at most once a second: a loaded machine may take a second
# between the first two steps, and then shows the second as well.
[[ "$(grep -vx 'run: 2 of 3 steps built (66%)' <<<"$out")" == "$expected"* ]] ||
  fail "away from a terminal it said \"$out\""
[[ $(wc -l <"$log") -eq 9 ]] || fail "the log holds $(wc -l <"$log") lines, not 9"
grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} ' "$log" &&
  fail "a log line without its time: $(grep -vE '^[0-9-]+ [0-9:.]+ ' "$log")"

# More errors than a screenful: the rest are counted.
out=$(for i in $(seq 30); do echo "x.cpp:$i:1: error: e$i"; done | "$progress" 0 "$log" "run: building")
[[ $(grep -c ': error: ' <<<"$out") -eq 25 && "$out" == *"run: 5 more error lines are in $log" ]] ||
  fail "30 errors showed as \"$out\""

# On a terminal, with the number of steps known: the clock moves before the
# first step ends (a long first step), and a line cut by a pause is one line.
# A loaded machine may draw any line a second or more late: what counts is
# that the clock moves on before the step, and the step comes after 3 s.
out=$({ sleep 2.2; printf '[1/4] Buil'; sleep 1.2; printf 'ding a.o\n'; } |
      "$progress" 1 "$log" "run: building the suite" 4)
waiting=$'\r'"run: 0 of 4 steps built \(0%\), ([0-9]+) s"$'\033\\[K'
[[ "$out" =~ ^$waiting$waiting ]] && ((BASH_REMATCH[2] > BASH_REMATCH[1])) ||
  fail "on a terminal the first seconds showed as \"$(cat -v <<<"$out")\""
stepped=$'\r'"run: 1 of 4 steps built \(25%\), ([0-9]+) s"$'\033\\[K'
[[ "$out" =~ $stepped$ ]] && ((BASH_REMATCH[1] >= 3)) ||
  fail "on a terminal the step showed as \"$(cat -v <<<"$out")\""
[[ "$out" != *"building 4 steps"* ]] || fail "known steps were announced again: \"$(cat -v <<<"$out")\""

# Lines that come more often than a second apart, without steps (CMake's while
# it configures), keep the clock moving.
out=$(for i in $(seq 9); do echo "-- line $i"; sleep 0.3; done | "$progress" 1 "$log" "run: configuring")
[[ "$out" == *"run: configuring, 1 s"*"run: configuring, 2 s"* ]] ||
  fail "while lines came the clock showed \"$(cat -v <<<"$out")\""

# Ended by a signal, it ends its line and says nothing more.
mkfifo "$work/pipe"
"$progress" 1 "$log" "run: building the suite" 4 <"$work/pipe" >"$work/ended.out" &
reader=$!
exec 3>"$work/pipe"
echo "x.cpp:1:1: warning: w" >&3
sleep 1.2
kill -TERM "$reader"
status=0
wait "$reader" || status=$?
exec 3>&-
out=$(cat "$work/ended.out"; echo .)
[[ $status -eq 0 && "$out" == *$'\033[K\n.' && "$out" != *"warning"* ]] ||
  fail "ended by SIGTERM ($status) it said \"$(cat -v <<<"$out")\""
echo "ok"
