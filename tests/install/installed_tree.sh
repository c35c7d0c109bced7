#!/usr/bin/env bash
# The installed tree, as a user gets it: `cmake --install` of BUILD_DIR into a
# temporary prefix, then
#   - the files every user relies on are there (tools, libraries, header,
#     pkg-config and CMake package files; man pages and the image when built);
#   - libdevpath.so.1 has that SONAME and exports devpath_* alone;
#   - library_check.c, compiled as C99 with warnings as errors against
#     pkg-config's flags, passes against the shared library;
#   - the consumer project (find_package(devpath CONFIG)) builds and passes,
#     from C++ against the shared and the static library, from C against the static one;
#   - each installed man page renders with `man -l`, without warnings, and
#     names every command and option its tool's --help lists;
#   - the tools' --version prints the library's version.
#
#   tests/install/installed_tree.sh BUILD_DIR
#
# Needs a C compiler (cc), cmake, pkg-config, nm, readelf and man. Prints
# each failed check; exit 1 when any failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: installed_tree.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "installed_tree: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
libdir=""
for candidate in lib lib64 lib/*-linux-gnu*; do
  if [ -z "$libdir" ] && [ -e "$prefix/$candidate/libdevpath.so.1" ]; then libdir=$candidate; fi
done
[ -n "$libdir" ] || { fail "no libdevpath.so.1 under $prefix"; exit 1; }

for file in bin/devpath bin/smm-sim "$libdir/libdevpath.so.1" "$libdir/libdevpath.so" "$libdir/libdevpath.a" \
    include/devpath/devpath.h "$libdir/pkgconfig/devpath.pc" "$libdir/cmake/devpath/devpathConfig.cmake" \
    "$libdir/cmake/devpath/devpathConfigVersion.cmake" "$libdir/cmake/devpath/devpathTargets.cmake"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ ! -e "$build/image/notifier.efi" ] || [ -e "$prefix/share/smm_power_notifier/notifier.efi" ] ||
  fail "the image is not installed"

# The dynamic symbol table.
so="$prefix/$libdir/libdevpath.so.1"
soname=$(readelf -d "$so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libdevpath.so.1 ] || fail "SONAME is '$soname'"
others=$(nm -D --defined-only "$so" | awk '{ print $NF }' | grep -v '^devpath_' || true)
[ -z "$others" ] || fail "libdevpath.so.1 exports more than devpath_*: $(echo $others)"
exports=$(nm -D --defined-only "$so" | awk '{ print $NF }' | sort | tr '\n' ' ')
expected="devpath_free devpath_from_text devpath_load_option_build devpath_load_option_clear \
devpath_load_option_parse devpath_node_from_text devpath_node_to_text devpath_to_text devpath_version "
[ "$exports" = "$expected" ] || fail "exports are '$exports'"

# A C program through pkg-config.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
version=$(pkg-config --modversion devpath)
# shellcheck disable=SC2046
cc -std=c99 -pedantic -Wall -Wextra -Werror $(pkg-config --cflags devpath) "$here/library_check.c" \
  -o "$work/library_check" $(pkg-config --libs devpath) -pthread || fail "library_check.c does not build"
if [ -x "$work/library_check" ]; then
  LD_LIBRARY_PATH="$prefix/$libdir" "$work/library_check" || fail "library_check failed"
  ldd "$work/library_check" | grep "$prefix/$libdir/libdevpath.so.1" >/dev/null ||
    LD_LIBRARY_PATH="$prefix/$libdir" ldd "$work/library_check" | grep "$prefix/$libdir/libdevpath.so.1" >/dev/null ||
    fail "library_check is not linked against the installed libdevpath.so.1"
fi

# A CMake project through find_package.
if cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer.log" 2>&1 &&
   cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
  LD_LIBRARY_PATH="$prefix/$libdir" "$work/consumer/consumer_cxx" || fail "consumer_cxx failed"
  "$work/consumer/consumer_cxx_static" || fail "consumer_cxx_static failed"
  "$work/consumer/library_check_static" || fail "library_check_static failed"
  ! readelf -d "$work/consumer/library_check_static" | grep libdevpath >/dev/null ||
    fail "library_check_static needs libdevpath.so"
else
  cat "$work/consumer.log" >&2
  fail "the consumer project does not build"
fi

# Man pages: rendered, and naming every command and option of --help.
for tool in devpath smm-sim; do
  page="$prefix/share/man/man1/$tool.1"
  [ -e "$page" ] || continue
  rendered=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2>"$work/man.err" | col -b) ||
    fail "man -l $tool.1 fails"
  [ ! -s "$work/man.err" ] || fail "man -l $tool.1 warns: $(head -n 3 "$work/man.err")"
  help=$("$prefix/bin/$tool" --help 2>&1 || true)
  words=$( (echo "$help" | grep -oE -- '--[a-z][a-z0-9-]*'
            echo "$help" | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p') | sort -u)
  for word in $words; do
    grep -qF -- "$word" <<<"$rendered" || fail "$tool.1 does not mention $word"
  done
done

# --version of the installed tools, where they have one.
for tool in devpath smm-sim; do
  if out=$("$prefix/bin/$tool" --version 2>&1); then
    grep -qF "$version" <<<"$out" || fail "$tool --version prints '$out', not $version"
  elif [ "${REQUIRE_TOOL_VERSIONS:-0}" = 1 ]; then
    fail "$tool --version fails"
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "installed_tree: all checks passed ($prefix, libdevpath $version)"
