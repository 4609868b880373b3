#!/usr/bin/env bash
# Builds dravenor and runs it or its tests, installing the Debian packages it needs first.
#   ./build.sh example    build the two programs, then write the HTML and the text report of the
#                         bundled examples/ folder
#   ./build.sh test       build, then run every test
#   ./build.sh sanitize   build with AddressSanitizer and UBSan into build-asan/, run the tests
#   ./build.sh fuzz [S]   build the libFuzzer targets with clang and run them for S seconds
#   ./build.sh package    build the Debian package in build-package/, check it with lintian,
#                         desktop-file-validate and appstreamcli; its path is the last line
#   ./build.sh format-check   check that clang-format 14 leaves every C++ file as it is
#   ./build.sh windows    cross-build the Windows programs with MinGW-w64 into build-windows/bin/
#   ./build.sh windows-test        the same, then the tests under Wine and a drive of the dialog
#   ./build.sh windows-screenshot  the same build, then docs/dialog-windows.png under Wine
#   ./build.sh windows-package     the same build, then its installer and its zip in
#                                  build-windows/; their paths are the last two lines
set -euo pipefail
cd "$(dirname "$0")"

# What every build configures with; the example needs no more. libdds-dev and libsqlite3-dev:
# the double-dummy solver and the cache of its results; liburing-dev: the LIN files read through
# io_uring.
packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          qt6-base-dev nlohmann-json3-dev libdds-dev libsqlite3-dev liburing-dev)
# What the tests, the manual pages and the package use besides. chromium: the HTML report's tests
# load it in a real browser; strace: a test follows the flushes around a report's rename;
# python3-jsonschema: the JSON reports are checked against their schema. Each of those tests
# skips, saying why, where its tool is missing.
test_tools=(locales time strace python3-jsonschema chromium help2man)

install_missing() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

# The Windows build: MinGW-w64 with POSIX threads, googletest's sources, Wine to run the
# programs, Xvfb, openbox, xdotool and xclip to drive the dialog, icoutils for its icon (and for
# reading the programs' resources), xwd and ImageMagick for its picture; nsis for the installer
# and python3-markdown for the README as an HTML page; dpkg-dev and tcl to unpack the solver's and
# SQLite's sources and make SQLite's one-file form.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 icoutils xvfb openbox xdotool xclip
                  x11-apps imagemagick nsis python3-markdown dpkg-dev tcl)

# The double-dummy solver (DDS) and SQLite for the Windows programs, from Debian's source
# packages: fetched once into build-windows/sources/ with an apt configuration of that folder's
# own (the machine's lists name binary packages only, and its configuration is left alone), the
# same mirrors as the machine's Debian sources; apt checks what it fetches against the signed
# lists. Debian serves no debian/ part for dds 2.9.0-9, so its upstream tarball is unpacked as
# it is. SQLite's one-file form (sqlite3.c) is made by its own build from Debian's patched tree.
# A later build finds the results and fetches nothing; cmake/windows-libraries.cmake compiles
# them. Prints the CMake options that name them, or fails saying why.
windows_sources() {
  local dir="$PWD/build-windows/sources"
  local dds="$dir/dds" sqlite="$dir/sqlite"
  if [ ! -f "$dds/include/dll.h" ] || [ ! -f "$sqlite/sqlite3.c" ]; then
    local apt_dir="$dir/apt" fetched="$dir/fetched"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources" "$fetched"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        > "$apt_dir/sources/debian-src.sources"
    else
      local codename
      codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
      printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$codename" > "$apt_dir/sources/debian-src.sources"
    fi
    local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    [ "$(id -u)" -ne 0 ] || apt+=(-o APT::Sandbox::User=root)
    if ! ls "$fetched"/dds_*.orig.tar.* >/dev/null 2>&1 || ! ls "$fetched"/sqlite3_*.dsc >/dev/null 2>&1; then
      "${apt[@]}" update >"$dir/apt.log" 2>&1 || { echo "apt-get update failed, see $dir/apt.log" >&2; return 1; }
      # apt-get fails on the missing debian/ part of dds; the tarball it did fetch is checked below.
      (cd "$fetched" && "${apt[@]}" source --download-only dds >>"$dir/apt.log" 2>&1) || true
      (cd "$fetched" && "${apt[@]}" source --download-only sqlite3 >>"$dir/apt.log" 2>&1) ||
        { echo "could not fetch sqlite3's sources, see $dir/apt.log" >&2; return 1; }
    fi
    local dds_tar
    dds_tar=$(ls "$fetched"/dds_*.orig.tar.* 2>/dev/null | head -n 1)
    [ -n "$dds_tar" ] || { echo "could not fetch dds's sources, see $dir/apt.log" >&2; return 1; }
    # The tarball is compiled only when it is the one the source package's description names: apt
    # checked the .dsc against the signed lists, the tarball's digest is checked against the .dsc.
    local dds_dsc want=""
    dds_dsc=$(ls "$fetched"/dds_*.dsc 2>/dev/null | head -n 1)
    if [ -n "$dds_dsc" ]; then
      want=$(awk -v f="$(basename "$dds_tar")" \
        '/^Checksums-Sha256:/ { s = 1; next } /^[^ ]/ { s = 0 } s && $3 == f { print $1 }' "$dds_dsc")
    fi
    if [ -z "$want" ] || [ "$(sha256sum "$dds_tar" | cut -d ' ' -f 1)" != "$want" ]; then
      echo "$dds_tar does not match the digest of its source package, see $dir/apt.log" >&2
      rm -f "$dds_tar"
      return 1
    fi
    # The solver's code and licence only (the tarball also holds its documents and test hands).
    local source="$fetched/sqlite3-source"
    rm -rf "$dds" "$sqlite" "$source"
    mkdir -p "$dds" "$sqlite"
    tar -xf "$dds_tar" -C "$dds" --strip-components=1 --wildcards '*/src' '*/include' '*/LICENSE'
    dpkg-source -x "$(ls "$fetched"/sqlite3_*.dsc | head -n 1)" "$source" >"$dir/sqlite.log" 2>&1 &&
      mkdir "$source/build" &&
      (cd "$source/build" && ../configure && make -j "$jobs" sqlite3.c) >>"$dir/sqlite.log" 2>&1 ||
      { echo "could not make SQLite's one-file form, see $dir/sqlite.log" >&2; return 1; }
    cp "$source/build/sqlite3.c" "$source/build/sqlite3.h" "$source/LICENSE.md" "$sqlite/"
    rm -rf "$source"
  fi
  echo "-DDRAVENOR_DDS_SOURCE_DIR=$dds -DDRAVENOR_SQLITE_SOURCE_DIR=$sqlite"
}

wine_for_tests() {
  export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
}

build_windows() {
  install_missing "${test_tools[@]}" "${windows_packages[@]}"
  local libraries
  if ! libraries=$(windows_sources); then
    echo "warning: the Windows programs are built without double-dummy analysis" >&2
    libraries=""
  fi
  # shellcheck disable=SC2086  # two options, or none
  build build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DDRAVENOR_BENCH=OFF $libraries
  wine_for_tests
  # The prefix is made once, before the first test needs it.
  [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
  echo "The Windows programs are in $PWD/build-windows/bin"
}

configure() {  # configure DIR CMAKE-ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDRAVENOR_WERROR=ON "$@" >/dev/null
}

build() {  # build DIR CMAKE-ARGS...
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

case "${1:-}" in
  example)
    install_missing
    # The two programs only: the tests and benchmarks wait for ./build.sh test.
    configure build
    cmake --build build -j "$jobs" --target dravenor-report dravenor
    page="$PWD/build/example-report.html"
    report="$PWD/build/example-report.txt"
    build/bin/dravenor-report --lin-dir examples --player kestrel --output "$page"
    build/bin/dravenor-report --lin-dir examples --player kestrel --output "$report"
    echo
    head -n 13 "$report"
    echo "..."
    echo
    echo "The reports from examples/: the HTML page $page (open it in a browser),"
    echo "the text report $report"
    ;;
  test)
    install_missing "${test_tools[@]}"
    build build
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  sanitize)
    install_missing "${test_tools[@]}"
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DDRAVENOR_SANITIZE=ON \
      -DDRAVENOR_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  fuzz)
    install_missing "${test_tools[@]}" clang libclang-rt-14-dev
    fuzz/run "${2:-120}"
    ;;
  windows)
    build_windows
    ;;
  windows-test)
    build_windows
    # Wine now and then fails to start a program: its test then fails at once, printing nothing
    # (seen once in a CI run, SameText under -j2). So the failed tests are run once more, one at a
    # time, and must pass then; a fault that shows every time still fails the run.
    if ! ctest --test-dir build-windows --output-on-failure -j "$jobs"; then
      echo "windows-test: running the failed tests once more" >&2
      ctest --test-dir build-windows --output-on-failure --rerun-failed
    fi
    win32/tests/drive_dialog.sh build-windows
    wineserver -k 2>/dev/null || true
    ;;
  windows-screenshot)
    build_windows
    win32/tests/drive_dialog.sh build-windows --screenshot docs/dialog-windows.png
    wineserver -k 2>/dev/null || true
    ;;
  windows-package)
    build_windows
    cmake --build build-windows --target windows-package
    # The setup file and the zip, named after the version in project().
    cat build-windows/windows-package/release-files.txt
    ;;
  package)
    install_missing "${test_tools[@]}" dpkg-dev file lintian desktop-file-utils appstream
    # Debian's own compiler and linker flags for packages, hardening included (read by CMake
    # when build-package/ is first configured).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      build build-package -DDRAVENOR_TESTS=OFF -DDRAVENOR_BENCH=OFF
    rm -f build-package/dravenor_*.deb
    (cd build-package && cpack -G DEB)
    deb=$(ls build-package/dravenor_*.deb)
    lintian --fail-on error --info "$deb"
    id=$(sed -n 's/^set(DRAVENOR_APP_ID "\(.*\)")$/\1/p' CMakeLists.txt)
    desktop-file-validate "build-package/packaging/$id.desktop"
    appstreamcli validate --no-net "build-package/packaging/$id.metainfo.xml"
    # The entry, the metadata and the icons together, as the package installs them.
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    dpkg-deb -x "$deb" "$unpacked"
    appstreamcli validate-tree --no-net "$unpacked"
    echo "$PWD/$deb"
    ;;
  format-check)
    # Only the formatter is needed here, not the build's packages.
    packages=()
    install_missing clang-format-14
    git ls-files -z -- '*.cpp' '*.h' '*.h.in' | xargs -0 clang-format-14 --dry-run --Werror
    echo "clang-format: every tracked C++ file is formatted"
    ;;
  *)
    echo "usage: $0 example|test|sanitize|fuzz [SECONDS]|package|format-check|windows|windows-test|windows-screenshot|windows-package" >&2
    exit 2
    ;;
esac
