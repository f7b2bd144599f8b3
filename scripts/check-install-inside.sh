#!/bin/sh
# Runs inside the clean root that scripts/check-install.sh makes: installs, tries and removes the
# package, and writes what it found to /tmp/report. Any failure stops the check.
set -eu
deb="$1"
report=/tmp/report
mkdir -p "$report"
uri=https://quelovst.org/plugins/quelovst

# The file tree, without what apt, dpkg and the kernel keep for themselves.
tree() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/cache \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort
}
kilobytes() { du -skx / | cut -f1; }

tree >/tmp/tree-before
before=$(kilobytes)
t0=$(date +%s)
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >"$report/install.log" 2>&1 ||
  { cat "$report/install.log"; exit 1; }
t1=$(date +%s)
after=$(kilobytes)

quelovst-render --version
quelovst-render --note 69:0:1 --out /tmp/a.wav
[ "$(stat -c %s /tmp/a.wav)" -gt 500000 ] || { echo "the renderer wrote too little"; exit 1; }
quelovst-render --pcm-bank /usr/share/quelovst/pcm-bank --preset /usr/share/quelovst/presets/quelo-library.json \
  --index 1 --note 60:0:0.5 --out /tmp/b.wav
lv2ls | grep -qx "$uri" || { echo "lv2ls does not find $uri"; lv2ls; exit 1; }
lv2info "$uri" | grep -q "/usr/lib/lv2/Quelovst.lv2/" || { echo "lv2info shows another bundle"; exit 1; }
quelovst-snapshot --out "$report/window.png"
# What JUCE opens at run time, which dpkg-shlibdeps cannot see.
for library in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2; do
  ldconfig -p | grep -q "$library" || { echo "$library is missing after the install"; exit 1; }
done
dpkg -L quelovst >/tmp/files

DEBIAN_FRONTEND=noninteractive apt-get purge -y --autoremove quelovst >"$report/remove.log" 2>&1 ||
  { cat "$report/remove.log"; exit 1; }
tree >/tmp/tree-after
if ! diff -u /tmp/tree-before /tmp/tree-after >"$report/left-behind"; then
  echo "after removing the package, the tree differs:"
  cat "$report/left-behind"
  exit 1
fi
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "left behind: $path"
    exit 1
  fi
done </tmp/files

{
  echo "installed size (the package's own): $(dpkg-deb --field "$deb" Installed-Size) kB"
  echo "the root grew by: $((after - before)) kB, with the dependencies apt pulled"
  echo "apt install: $((t1 - t0)) s"
  echo "packages apt pulled: $(grep -c '^Setting up' "$report/install.log")"
  echo "after apt purge --autoremove: nothing of the package remains"
} >"$report/summary"
