#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demo need.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config sqlite3 libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev qt6-qpa-plugins
  libopencv-dev
  libavformat-dev libavcodec-dev libavdevice-dev libavfilter-dev libavutil-dev libswscale-dev
  libgoogle-glog-dev libcjson-dev libxlsxwriter-dev libbenchmark-dev
  fonts-wqy-microhei fontconfig xvfb xauth  # the panel font every catalogue text is drawn in
  iproute2  # the GigE end-to-end test joins its network namespaces with a veth pair
  python3-openpyxl  # the export tests read the written workbooks back
  xdotool  # the demo touches the main screen under Xvfb
  wpasupplicant  # the Wi-Fi file test has the system's own supplicant read what the dialog writes
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
