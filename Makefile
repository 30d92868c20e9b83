# Entry points: demo (run the main job on a bundled example), check (set up and run all tests),
# windows (cross-build the Windows programs; test-windows runs their tests under Wine), bench
# (print the performance figures), install, package (a Debian package in build/),
# windows-package (the Windows programs in a zip in build/windows/), format (lay out the C++
# sources).
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build build-san windows windows-package demo check deps test test-san test-windows bench install package format clean

all: build

build:
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

build-san:
	@cmake -S . -B build-san $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DVOMEK_HOST_FLAGS=OFF >/dev/null
	@cmake --build build-san -j $(JOBS)

# 64-bit Windows programs, cross-built with mingw-w64: build/windows/bin/*.exe. The same tree
# holds their tests, which test-windows builds and runs under Wine.
WINDOWS_TREE = cmake -S . -B build/windows $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=ON >/dev/null
windows:
	@$(WINDOWS_TREE)
	@cmake --build build/windows -j $(JOBS) --target programs

# The programs, README.txt, LICENSE.txt and the man pages as text, in
# build/windows/vomek-vyk-paglon-<version>-win64.zip: unpack and run.
windows-package:
	@$(WINDOWS_TREE)
	@cmake --build build/windows -j $(JOBS) --target windows_package

demo: deps
	@$(MAKE) --no-print-directory build
	@bash scripts/demo.sh build/bin

deps:
	@bash scripts/deps.sh

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	@cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The Wine prefix is made before ctest lists the tests, which it does under a time limit.
test-windows:
	@$(WINDOWS_TREE)
	@cmake --build build/windows -j $(JOBS)
	@build/windows/wine-run cmd /c exit
	@# Now and then, under load, Wine fails to start a test's process (it ends at once, with no
	@# output): a failed test runs once more, and one that fails twice fails the run.
	@cd build/windows && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

# The Windows programs come first: the Linux tree's console tests run vomek.exe under Wine, and
# its package tests pack and unpack them as the zip. Making the zip itself adds a few seconds.
check: deps
	@$(MAKE) --no-print-directory windows-package
	@$(MAKE) --no-print-directory test
	@$(MAKE) --no-print-directory test-san
	@$(MAKE) --no-print-directory test-windows

bench: build windows
	@bash bench/run.sh build/bin

SZ_RZ_LINKS ?= ON
install: build
	@cmake -S . -B build -DVYK_INSTALL_SZ_RZ_LINKS=$(SZ_RZ_LINKS) >/dev/null
	@cmake --install build --prefix "$(PREFIX)"

package: build
	@cmake --build build --target package

# Lays out every C++ source as .clang-format (and the program folders' own files) say.
format:
	@command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed (Debian: apt-get install clang-format)"; exit 1; }
	@git ls-files '*.cxx' '*.hxx' | xargs clang-format -i

clean:
	rm -rf build build-san
