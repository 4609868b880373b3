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

# What every build configures with; the example needs no more.
packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          qt6-base-dev nlohmann-json3-dev)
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
# and python3-markdown for the README as an HTML page.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 icoutils xvfb openbox xdotool xclip
                  x11-apps imagemagick nsis python3-markdown)

wine_for_tests() {
  export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
}

build_windows() {
  install_missing "${test_tools[@]}" "${windows_packages[@]}"
  build build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DDRAVENOR_BENCH=OFF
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
    ctest --test-dir build-windows --output-on-failure -j "$jobs"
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
