#!/usr/bin/env bash
# The Debian package of BUILD_DIR (`cpack -G DEB`): its contents and
# dependencies, then an install and a removal with dpkg into a scratch root
# (dpkg --root, so the machine's own package database is not touched) that
# must leave nothing behind. With NOTIFIER_TEST_DPKG=1 (as root, on a
# throw-away machine such as CI) it is also installed on the machine itself
# with `dpkg -i`, used (devpath, pkg-config, the loader's cache) and removed
# with `dpkg -r`.
#
#   tests/install/debian_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: debian_package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "debian_package: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/out/*.deb)
package=$(dpkg-deb -f "$deb" Package)

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/devpath ./usr/bin/smm-sim ./usr/lib/libdevpath.so.1 ./usr/lib/libdevpath.so \
    ./usr/lib/libdevpath.a ./usr/include/devpath/devpath.h ./usr/lib/pkgconfig/devpath.pc \
    ./usr/lib/cmake/devpath/devpathConfig.cmake; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/pkgconfig/devpath.pc | grep -x 'prefix=/usr' >/dev/null ||
  fail "devpath.pc does not name the package's prefix"
dpkg-deb -I "$deb" shlibs 2>/dev/null | grep '^libdevpath 1 ' >/dev/null || fail "no shlibs entry for libdevpath.so.1"

# Every dependency is satisfied on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
  name=$(awk '{ print $1 }' <<<"$item")
  relation=$(sed -n 's/.*(\(.*\) \(.*\)).*/\1/p' <<<"$item")
  wanted=$(sed -n 's/.*(\(.*\) \(.*\)).*/\2/p' <<<"$item")
  have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null || true)
  if [ -z "$have" ]; then
    fail "dependency $name is not installed"
  elif [ -n "$relation" ] && ! dpkg --compare-versions "$have" "$relation" "$wanted"; then
    fail "dependency $item: installed $have"
  fi
done

# Install and remove into a scratch root.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-script-chrootless --log=/dev/null)
if "${dpkg_root[@]}" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
  [ -x "$root/usr/bin/devpath" ] && [ -e "$root/usr/lib/libdevpath.so.1" ] || fail "dpkg -i left files out"
  "${dpkg_root[@]}" -r "$package" >>"$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(tail -n 3 "$work/dpkg.log")"
  left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*')
  [ -z "$left" ] || fail "dpkg -r left $(echo $left)"
else
  fail "dpkg -i failed: $(tail -n 3 "$work/dpkg.log")"
fi

# On a throw-away machine: the real thing.
if [ "${NOTIFIER_TEST_DPKG:-0}" = 1 ]; then
  if dpkg-query -W "$package" >/dev/null 2>&1; then
    fail "$package is already installed on this machine; not touching it"
  elif dpkg -i "$deb" >"$work/dpkg-host.log" 2>&1; then
    /usr/bin/devpath from-text 'Pci(0x1F,0x2)' | grep -x '01010600021F7FFF0400' >/dev/null || fail "installed devpath does not run"
    ldconfig -p | grep 'libdevpath.so.1 ' >/dev/null || fail "libdevpath.so.1 is not in the loader's cache"
    [ "$(pkg-config --modversion devpath)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "pkg-config does not find devpath"
    listed=$(dpkg -L "$package")
    dpkg -r "$package" >>"$work/dpkg-host.log" 2>&1 || fail "dpkg -r failed"
    while read -r path; do
      [ -d "$path" ] || [ ! -e "$path" ] || fail "dpkg -r left $path"
    done <<<"$listed"
    ! ldconfig -p | grep 'libdevpath.so.1 ' >/dev/null || fail "libdevpath.so.1 stays in the loader's cache"
  else
    fail "dpkg -i failed: $(tail -n 3 "$work/dpkg-host.log")"
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "debian_package: all checks passed ($(basename "$deb"))"
