#!/usr/bin/env bash
# setup_commands.sh <case>: the README's commands, with a stand-in package manager on PATH.
#   user-services-stay-off  only the user services of packages installed new are switched off
#   play-then-test          play asks for no test-only package; then every test stage finds tests
set -u
if [ "$1" = user-services-stay-off ] && [ "${2:-}" != --inside ]; then
  [ -d /etc/systemd/user ] && unshare -m true 2>/dev/null || { echo "SKIP: no private /etc/systemd/user here"; exit 77; }
  exec unshare -m bash -c 'mount -t tmpfs none /etc/systemd/user && mount -t tmpfs none /run &&
    exec bash "$0" "$1" --inside' "$0" "$1"
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$W/bin" "$W/files" "$W/postinst"
touch "$W/installed"
# dpkg-query answers from $W/installed and $W/files/<package>; apt-get logs, "installs" and runs
# $W/postinst/<package>, as Debian's set-up scripts would.
cat >"$W/bin/dpkg-query" <<EOF
#!/bin/bash
[ "\$1" = -L ] && { shift; cd $W/files && cat "\$@" 2>/dev/null; exit 0; }
[ \$# -eq 2 ] && exec sed 's/\$/ installed/' $W/installed
grep -qxF "\$3" $W/installed && printf 'install ok installed'
EOF
cat >"$W/bin/apt-get" <<EOF
#!/bin/bash
echo "\$*" >>$W/apt.log
[ "\$1" = install ] || exit 0
for p; do case \$p in -*|install) ;; *) echo \$p >>$W/installed; [ ! -f $W/postinst/\$p ] || . $W/postinst/\$p ;; esac; done
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$W/bin/sudo"
printf '#!/bin/sh\n' >"$W/bin/update-rc.d"
# Nothing is built; each test stage's ctest lists its tests, then runs with a filter that finds none.
printf '#!/bin/sh\n[ "$1" = --build ] || exec %s "$@"\n' "$(command -v cmake)" >"$W/bin/cmake"
printf '#!/bin/sh\n%s -N "$@" >>%s/stages\n%s "$@" -R "^none$" >/dev/null\necho "no tests: $?" >>%s/stages\n' \
  "$(command -v ctest)" "$W" "$(command -v ctest)" "$W" >"$W/bin/ctest"
chmod +x "$W"/bin/*
export PATH=$W/bin:$PATH

case $1 in
user-services-stay-off)
  u=/etc/systemd/user lib=/usr/lib/systemd/user
  echo pipewire-pulse >"$W/installed"      # a desktop's pulse server, already switched on
  mkdir "$u/sockets.target.wants"
  ln -s $lib/pipewire-pulse.socket $u/sockets.target.wants/
  printf '%s\n' $lib/pulseaudio.socket >"$W/files/pulseaudio"
  printf '%s\n' $lib/wireplumber.service >"$W/files/wireplumber"
  echo "ln -s $lib/pulseaudio.socket $u/sockets.target.wants/; echo yes >/run/pulseaudio-enable-autospawn" >"$W/postinst/pulseaudio"
  echo "mkdir $u/pipewire.service.wants; ln -s $lib/wireplumber.service $u/pipewire.service.wants/
        ln -s $lib/wireplumber.service $u/pipewire-session-manager.service" >"$W/postinst/wireplumber"
  bash "$root/tools/setup.sh" --tests || fail "the test set-up failed"
  links=$(cd $u && find . | sort | xargs)
  [ "$links" = ". ./sockets.target.wants ./sockets.target.wants/pipewire-pulse.socket" ] \
    || fail "new packages' user services still on, or what was there is gone: $links"
  [ ! -e /run/pulseaudio-enable-autospawn ] || fail "PulseAudio's autospawn is still switched on"
  ;;
play-then-test)
  LUMIVEX_BUILD=$W/build bash "$root/tools/play.sh" >/dev/null 2>&1
  grep -qw libsdl2-dev "$W/apt.log" || fail "the play command did not ask for its packages"
  ! grep -qwE 'pulseaudio|xvfb|libgtest-dev' "$W/apt.log" || fail "the play command asks for test-only packages"
  LUMIVEX_BUILD=$W/build bash "$root/tools/test.sh" >"$W/test.out" 2>&1 || { cat "$W/test.out"; fail "the test command failed"; }
  grep -e '^Total' -e '^no tests' "$W/stages"
  [ "$(grep -c '^no tests: [1-9]' "$W/stages")" -eq 3 ] || fail "a stage that finds no tests passes"
  ! grep -q '^Total Tests: 0$' "$W/stages" || fail "a stage found no tests"
  grep -q 'show\.WholeShowPlaysAndEnds' "$W/stages" || fail "the first stage does not run the whole show"
  ;;
esac
echo PASS
