#!/usr/bin/env bash
# Installs the Debian packages the app needs (with --bench or --test, what those builds need as well); does
# nothing when all are present.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-declarative-dev qcoro-qt6-dev
  qtkeychain-qt6-dev libsecret-1-0 nlohmann-json3-dev
  qt6-speech-dev qt6-speech-speechd-plugin
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-svg-dev
  qt6-webengine-dev qt6-webchannel-dev
  fonts-noto-cjk fonts-noto-color-emoji fonts-arphic-ukai fonts-liberation2
  fonts-material-design-icons-iconfont
)
# The live room's client comes from npm (scripts/web-client.sh); any Node.js with npm will do.
command -v npm >/dev/null || pkgs+=(nodejs npm)
# --bench: what the benchmarks add (the fake service); --test: that and what the tests run against.
case "${1:-}" in
  --bench) pkgs+=(qt6-httpserver-dev xvfb libxcb1-dev dbus gnome-keyring) ;;
  --test) pkgs+=(qt6-httpserver-dev dbus dbus-x11 gnome-keyring libsecret-tools) ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
