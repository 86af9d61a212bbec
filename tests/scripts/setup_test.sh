#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # the names of the parts it reads and sets
# scripts/setup with stand-ins for the package tools: two begun at the same
# moment install once, the second waiting for the first's installation
# (whose pid file and log stay its own); a failed installation ends
# scripts/setup with apt's status, and a start of the suite with a line that
# says it stopped and where the installation's output is.
#
# usage: setup_test.sh SOURCE_DIR
# shellcheck source=tests/scripts/part_fixture.sh
source "$(dirname "$0")/part_fixture.sh"
src=$1

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$work/checkout/scripts"
cp -r "$src/scripts/setup" "$src/scripts/run-lib" "$work/checkout/scripts/"
setup="$work/checkout/scripts/setup"

# Every package is installed, but one while $work/missing exists. Its
# installation notes its pid, then fails while $work/apt-fails exists, else
# runs until $work/release exists.
bin="$work/bin"
mkdir -p "$bin"
cat >"$bin/dpkg-query" <<DPKG
#!/usr/bin/env bash
for package; do
  [[ "\$package" == -* ]] && continue
  if [[ "\$package" == python3 && -e "$work/missing" ]]; then
    echo "\$package unknown ok not-installed"
  else
    echo "\$package install ok installed"
  fi
done
DPKG
cat >"$bin/apt-get" <<APT
#!/usr/bin/env bash
[[ "\$1" == update ]] && exit 0
echo "\$\$" >>"$work/installer-runs"
echo "the installation of python3 has begun"
if [[ -e "$work/apt-fails" ]]; then
  echo "E: Unable to locate package python3" >&2
  exit 100
fi
until [[ -e "$work/release" ]]; do sleep 0.05; done
rm -f "$work/missing"
echo "installed python3"
APT
printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
chmod +x "$bin"/*
export PATH="$bin:$PATH"
for part in folders processes packages; do
  # shellcheck source=/dev/null
  source "$lib/$part.sh"
done

# Two at the same moment.
touch "$work/missing"
"$setup" >"$work/first.out" 2>&1 &
first=$!
"$setup" >"$work/second.out" 2>&1 &
second=$!
pids+=("$first" "$second")
for _ in $(seq 300); do
  grep -q "waiting for the package installation begun earlier" "$work/first.out" "$work/second.out" && break
  sleep 0.1
done
grep -q "waiting for the package installation begun earlier" "$work/first.out" "$work/second.out" ||
  fail "neither waited for the other's installation: $(cat "$work/first.out" "$work/second.out")"
[[ $(wc -l <"$work/installer-runs") -eq 1 ]] || fail "both installed: $(tr '\n' ' ' <"$work/installer-runs")"
read -r recorded _ <"$installation_pid_file"
[[ "$(awk '{ print $4 }' "/proc/$(<"$work/installer-runs")/stat")" == "$recorded" ]] ||
  fail "the pid file names $recorded, not the installation that runs"
grep -q "the installation of python3 has begun" "$installation_log" ||
  fail "the installation's log was emptied: \"$(<"$installation_log")\""
touch "$work/release"
wait "$first" || fail "the first scripts/setup ended with $?: $(<"$work/first.out")"
wait "$second" || fail "the second scripts/setup ended with $?: $(<"$work/second.out")"
[[ $(wc -l <"$work/installer-runs") -eq 1 ]] || fail "a second installation followed the first"
grep -q "setup: all [0-9]* packages present" "$work/first.out" "$work/second.out" ||
  fail "the one that waited did not check again: $(cat "$work/first.out" "$work/second.out")"

# A failed installation, alone and in a start of the suite.
touch "$work/missing" "$work/apt-fails"
status=0
"$setup" >"$work/failed.out" 2>&1 || status=$?
[[ $status -eq 100 ]] || fail "a failed installation: scripts/setup ended with $status: $(<"$work/failed.out")"
grep -q "E: Unable to locate package python3" "$work/failed.out" || fail "apt's error is not shown"
status=0
(
  root="$work/checkout"
  # shellcheck source=scripts/run-lib/ending.sh
  source "$lib/ending.sh"
  run_setup
) >"$work/start.out" 2>"$work/start.err" || status=$?
[[ $status -eq 100 ]] || fail "a failed installation: the start ended with $status: $(<"$work/start.err")"
[[ "$(tail -n 1 "$work/start.err")" == "run: the start stopped: scripts/setup could not install the packages (status 100); the installation's output is in $installation_log" ]] ||
  fail "a failed installation: the start said \"$(<"$work/start.err")\""
echo "ok"
