#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that are missing; those already there stay as they are.
#   tools/setup.sh           what the build and the show need
#   tools/setup.sh --tests   that, and what only the tests and the benchmarks use
set -euo pipefail

# The build and the show.
play_packages=(
  build-essential cmake pkg-config
  # the libraries the programs link
  libsdl2-dev libepoxy-dev libx11-dev libxrandr-dev libturbojpeg0-dev libpng-dev libmpg123-dev
  libfreetype-dev libboost-dev libboost-filesystem-dev
  # what the soundtrack and the pictures are made with
  libmp3lame-dev fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra
  # the GL driver
  libgl1-mesa-dri
  # xrandr, to put the desktop's mode back by hand
  x11-xserver-utils
)

# Only the tests and the benchmarks. They start their own X servers, compositors and sound
# servers; none of these is switched on for the users of the machine (see below).
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev glslang-tools
  xvfb xauth mesa-utils xdotool x11-utils imagemagick mpg123
  xserver-xorg-core xserver-xorg-video-dummy icewm weston xwayland mutter
  python3-gi gir1.2-glib-2.0 dbus
  gstreamer1.0-tools gstreamer1.0-pipewire gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio pulseaudio-utils pipewire pipewire-bin wireplumber
)

packages=("${play_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

installed_packages() {
  dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' | awk '$2 == "installed" { print $1 }' | sort -u
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
before=$(installed_packages)
user_dirs_before=$(find /etc/systemd/user -type d 2>/dev/null | sort)

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# --no-remove: a package that conflicts with one already installed stops the set-up instead of
# taking the other's place.
$sudo apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"

# Debian switches a new package's user services on for every user (links under
# /etc/systemd/user). Those of the packages installed just now are switched off again, so that
# the users' sessions start as before: a new PulseAudio beside a desktop's PipeWire would
# otherwise race it for the sound at the next login.
new=$(comm -13 <(echo "$before") <(installed_packages))
new_units=$(dpkg-query -L $new 2>/dev/null | sed -n 's|.*/systemd/user/\([^/]*\)$|\1|p' | sort -u) || true
if [ -n "$new_units" ] && [ -d /etc/systemd/user ]; then
  find /etc/systemd/user -type l | while read -r link; do
    target=$(basename "$(readlink "$link")")
    if grep -qxF "$target" <<<"$new_units"; then
      $sudo rm -f "$link"
      dir=$(dirname "$link")
      grep -qxF "$dir" <<<"$user_dirs_before" || $sudo rmdir --ignore-fail-on-non-empty "$dir"
    fi
  done
fi
# Without systemd, PulseAudio is switched on for users' sessions by a boot script that lets
# clients start the daemon themselves; switch that off too (it stays off across upgrades).
if grep -qxF pulseaudio <<<"$new"; then
  $sudo update-rc.d pulseaudio-enable-autospawn disable >/dev/null 2>&1 || true
  $sudo rm -f /run/pulseaudio-enable-autospawn
fi
