#!/usr/bin/env bash
# setup_commands.sh <case>: the README's two commands, run on this tree with a stand-in package
# manager (dpkg-query, apt-get, update-rc.d) on PATH, whose state lives in this test's own folder.
#   play-asks-for-the-show-only   the play command asks for no package that only the tests use
#   user-services-stay-off        the test set-up leaves new packages' user services switched off
#   every-stage-runs              after the play command, the test command runs every stage's tests
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
case_name=$1
if [ "$case_name" = user-services-stay-off ] && [ "${2:-}" != --inside ]; then
  # The links live in /etc/systemd/user itself: run with a private, empty one (and /run).
  [ -d /etc/systemd/user ] || { echo "SKIP: no /etc/systemd/user here"; exit 77; }
  unshare -m true 2>/dev/null || { echo "SKIP: cannot make a private /etc/systemd/user (needs root)"; exit 77; }
  exec unshare -m bash -c 'mount -t tmpfs none /etc/systemd/user && mount -t tmpfs none /run &&
    exec bash "$0" "$1" --inside' "$0" "$case_name"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fakes=$work/bin
state=$work/dpkg
mkdir -p "$fakes" "$state/files" "$state/postinst"
touch "$state/installed" "$work/apt.log"

fail() { echo "FAIL: $*"; exit 1; }

# dpkg-query over $state/installed (one package a line) and $state/files/<package>; with
# $state/all present, every package asked about is installed.
cat >"$fakes/dpkg-query" <<EOF
#!/usr/bin/env bash
state=$state
EOF
cat >>"$fakes/dpkg-query" <<'EOF'
case "$1" in
  -W)
    if [ $# -eq 2 ]; then sed 's/$/ installed/' "$state/installed"; exit 0; fi
    if [ -e "$state/all" ] || grep -qxF "$3" "$state/installed"; then
      printf 'install ok installed'; exit 0
    fi
    echo "dpkg-query: no packages found matching $3" >&2; exit 1 ;;
  -L)
    shift; for p in "$@"; do cat "$state/files/$p" 2>/dev/null; done ;;
esac
EOF
# apt-get: logs what it is asked, "installs" it, and runs the package's stand-in set-up script
# ($state/postinst/<package>) the way Debian's would.
cat >"$fakes/apt-get" <<EOF
#!/usr/bin/env bash
state=$state
log=$work/apt.log
EOF
cat >>"$fakes/apt-get" <<'EOF'
echo "$*" >>"$log"
[ "$1" = install ] || exit 0
for p in "$@"; do
  case "$p" in -*|install) continue ;; esac
  echo "$p" >>"$state/installed"
  if [ -f "$state/postinst/$p" ]; then bash "$state/postinst/$p"; fi
done
exit 0
EOF
printf '#!/bin/sh\necho "$*" >>%s/update-rc.d.log\n' "$work" >"$fakes/update-rc.d"
printf '#!/bin/sh\nexec "$@"\n' >"$fakes/sudo"
chmod +x "$fakes"/*
export PATH=$fakes:$PATH

requested() { grep '^install ' "$work/apt.log" | tr ' ' '\n' | grep -v -e '^-' -e '^install$' | sort -u; }

case "$case_name" in
play-asks-for-the-show-only)
  # Nothing installed: every package is asked for. The build (cmake) stands in as the end.
  printf '#!/bin/sh\nexit 3\n' >"$fakes/cmake"
  chmod +x "$fakes/cmake"
  LUMIVEX_BUILD=$work/build bash "$root/tools/play.sh" >"$work/play.out" 2>&1
  [ $? -eq 3 ] || { cat "$work/play.out"; fail "the play command did not reach its build"; }
  play=$(requested)
  echo "the play command asks for: $(echo $play)"
  for p in cmake libsdl2-dev libgl1-mesa-dri libmp3lame-dev fonts-urw-base35; do
    grep -qxF "$p" <<<"$play" || fail "the play command does not ask for $p"
  done
  for p in pulseaudio pipewire wireplumber weston mutter xvfb xserver-xorg-video-dummy \
           libgtest-dev libbenchmark-dev imagemagick xdotool; do
    grep -qxF "$p" <<<"$play" && fail "the play command asks for $p, which only the tests use"
  done
  : >"$state/installed"; : >"$work/apt.log"
  bash "$root/tools/setup.sh" --tests >/dev/null 2>&1 || fail "the test set-up failed"
  for p in pulseaudio pipewire wireplumber xvfb libgtest-dev; do
    grep -qxF "$p" <<<"$(requested)" || fail "the test set-up does not ask for $p"
  done
  ;;

user-services-stay-off)
  u=/etc/systemd/user
  lib=/usr/lib/systemd/user
  # Already there: a desktop's PipeWire pulse server, switched on.
  echo pipewire-pulse >"$state/installed"
  echo "$lib/pipewire-pulse.socket" >"$state/files/pipewire-pulse"
  mkdir -p "$u/sockets.target.wants"
  ln -s "$lib/pipewire-pulse.socket" "$u/sockets.target.wants/"
  # New: the sound servers the tests use, switched on the way Debian's set-up scripts do.
  printf '%s\n' "$lib/pulseaudio.service" "$lib/pulseaudio.socket" /etc/init.d/pulseaudio-enable-autospawn \
    >"$state/files/pulseaudio"
  printf '%s\n' "$lib/pipewire.service" "$lib/pipewire.socket" >"$state/files/pipewire"
  printf '%s\n' "$lib/wireplumber.service" "$lib/wireplumber@.service" >"$state/files/wireplumber"
  cat >"$state/postinst/pulseaudio" <<EOF
mkdir -p $u/default.target.wants $u/sockets.target.wants
ln -s $lib/pulseaudio.service $u/default.target.wants/
ln -s $lib/pulseaudio.socket $u/sockets.target.wants/
echo autospawn=yes >/run/pulseaudio-enable-autospawn
EOF
  cat >"$state/postinst/pipewire" <<EOF
mkdir -p $u/default.target.wants $u/sockets.target.wants
ln -s $lib/pipewire.service $u/default.target.wants/
ln -s $lib/pipewire.socket $u/sockets.target.wants/
EOF
  cat >"$state/postinst/wireplumber" <<EOF
mkdir -p $u/pipewire.service.wants
ln -s $lib/wireplumber.service $u/pipewire.service.wants/
ln -s $lib/wireplumber.service $u/pipewire-session-manager.service
EOF
  bash "$root/tools/setup.sh" --tests >"$work/setup.out" 2>&1 \
    || { cat "$work/setup.out"; fail "the test set-up failed"; }
  grep -qxF pulseaudio <<<"$(requested)" || fail "the set-up did not install pulseaudio"
  grep '^install ' "$work/apt.log" | grep -q -- --no-remove \
    || fail "the set-up may remove an installed package that conflicts with a new one"
  links=$(cd "$u" && find . -type l | sort)
  echo "links left: $(echo $links)"
  [ "$links" = "./sockets.target.wants/pipewire-pulse.socket" ] \
    || fail "new packages' user services still on, or one that was there is gone: $(echo $links)"
  [ -d "$u/pipewire.service.wants" ] && fail "an emptied folder of links was left behind"
  [ -d "$u/sockets.target.wants" ] || fail "a folder that was there before was removed"
  [ -e /run/pulseaudio-enable-autospawn ] && fail "PulseAudio's autospawn is still switched on"
  grep -qx "pulseaudio-enable-autospawn disable" "$work/update-rc.d.log" 2>/dev/null \
    || fail "PulseAudio's boot script that switches on autospawn was not disabled"

  # Now installed: a user who switches PulseAudio on keeps it on through the next set-up.
  ln -s "$lib/pulseaudio.socket" "$u/sockets.target.wants/"
  : >"$work/apt.log"
  bash "$root/tools/setup.sh" --tests >/dev/null 2>&1 || fail "the second set-up failed"
  [ -s "$work/apt.log" ] && fail "the second set-up asked for packages again: $(cat "$work/apt.log")"
  [ -L "$u/sockets.target.wants/pulseaudio.socket" ] \
    || fail "the second set-up switched off an installed package's service"
  ;;

every-stage-runs)
  # Nothing is built (cmake --build does nothing here): each stage's ctest lists the tests it
  # would run, and its options are tried on a project that has no tests at all.
  touch "$state/all"
  real_cmake=$(command -v cmake)
  real_ctest=$(command -v ctest)
  mkdir -p "$work/empty"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(empty NONE)\nenable_testing()\n' \
    >"$work/empty/CMakeLists.txt"
  "$real_cmake" -S "$work/empty" -B "$work/empty/build" >/dev/null || fail "cannot configure an empty project"
  cat >"$fakes/cmake" <<EOF
#!/bin/sh
[ "\$1" = --build ] && exit 0
exec $real_cmake "\$@"
EOF
  cat >"$fakes/ctest" <<EOF
#!/bin/sh
echo "== stage in \$PWD" >>$work/stages
$real_ctest -N "\$@" >>$work/stages
(cd $work/empty/build && $real_ctest "\$@" >/dev/null 2>&1)
echo "with no tests: status \$?" >>$work/stages
EOF
  chmod +x "$fakes/cmake" "$fakes/ctest"
  LUMIVEX_BUILD=$work/build bash "$root/tools/play.sh" >"$work/play.out" 2>&1
  grep -q '^LUMIVEX_TESTS:BOOL=OFF' "$work/build/CMakeCache.txt" \
    || { cat "$work/play.out"; fail "the play command did not configure its build folder"; }
  LUMIVEX_BUILD=$work/build bash "$root/tools/test.sh" >"$work/test.out" 2>&1 \
    || { cat "$work/test.out"; fail "the test command failed"; }
  grep -e '^==' -e '^Total' -e '^with' "$work/stages"
  [ "$(grep -c '^== stage' "$work/stages")" -eq 3 ] || fail "the test command did not run three stages"
  grep -q '^Total Tests: 0$' "$work/stages" && fail "a stage found no tests"
  grep -q '^with no tests: status 0$' "$work/stages" && fail "a stage that finds no tests passes"
  sed -n '2,/^== stage/p' "$work/stages" | grep -q 'show\.WholeShowPlaysAndEnds' \
    || fail "the first stage does not run the whole show"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS"
