# The two commands a newcomer needs:
#   make run    builds and starts the saver
#   make test   builds and runs every test of both targets (test-host, test-windows)
# Both first install what is missing (scripts/install-deps; the Windows tests
# also scripts/install-wine-deps).
#
# One target at a time:
#   make windows        cross-builds build-win/bin/quorvellan.scr (MinGW i686) and,
#                       in build-win-unit/, the unit tests that run under Wine
#   make test-host      the host's unit and end-to-end tests, plain and under the sanitizers
#   make test-windows   the Windows target's tests under Wine

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= Release

.PHONY: run test test-host test-windows deps build unit windows sanitize clean bench

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

run: build
	build/bin/quorvellan /s

test: test-host test-windows

test-host: unit sanitize

unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The Windows target: src/ compiled by the MinGW i686 cross compiler against
# the system's own <windows.h>, <ddraw.h>, <d3d.h>, linked into quorvellan.scr,
# with the tools and test programs that run under Wine (build-win/, compilers
# of the win32 thread model), and the unit tests (build-win-unit/, compilers
# of the posix thread model, which GoogleTest needs).
windows: deps
	@# A tree configured with other compilers than its toolchain's keeps them
	@# cached: configure it afresh (the Wine prefix stays). Unit tests built
	@# into build-win/ before it had a tree of its own go with it.
	@if [ -f build-win/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*-win32$$' build-win/CMakeCache.txt; then \
	  rm -rf build-win/CMakeCache.txt build-win/CMakeFiles build-win/CTestTestfile.cmake build-win/bin/*_test*.exe; fi
	cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build-win -j $(JOBS)
	cmake -S . -B build-win-unit -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-posix.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build-win-unit -j $(JOBS)

# Under Wine, compared with the host build where both targets must agree.
test-windows: windows build
	@scripts/install-wine-deps
	scripts/test-windows

sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVELLAN_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The software device under the saver's frame load, then the saver's whole RunFrame,
# then what a second of running costs at a display's pace: RunFrame paced to 60 Hz,
# and the real program under Xvfb (benchmarks, not tests). The RunFrame tables
# again on the hardware device, through Mesa's OpenGL counted as hardware.
bench: build
	build/bin/quorvellan-bench && build/bin/quorvellan-bench --whole-frame && build/bin/quorvellan-bench --paced 60 && \
	  QUORVELLAN_SOFTWARE_GL=1 build/bin/quorvellan-bench --whole-frame --hardware && \
	  QUORVELLAN_SOFTWARE_GL=1 build/bin/quorvellan-bench --paced 60 --hardware && \
	  scripts/bench-saver-cpu

clean:
	rm -rf build build-win build-win-unit build-asan build-package

# Linux desktop integration: the saver, its XScreenSaver launcher and
# settings entry, the manual pages, the desktop entry and its icon, the
# copyright and changelog, from a tree of their own (build-package/: only
# what is installed, with Debian's hardening flags; scripts/build-package),
# which needs only scripts/install-deps --package.
#   make package   build-package/quorvellan_<version>_<arch>.deb
#   make install   the same files under PREFIX (DESTDIR is honoured for staging)
# PREFIX is /usr/local, the place for what is installed without a package
# (/usr is dpkg's). XScreenSaver looks only in /usr, so `make install` says
# how to run the saver from PREFIX; the package puts everything where it looks.
PREFIX ?= /usr/local

.PHONY: install package package-deps

package-deps:
	@scripts/install-deps --package

package: package-deps
	scripts/build-package build-package $(JOBS)

install: package-deps
	scripts/build-package --tree build-package $(JOBS)
	cmake --install build-package --prefix "$(PREFIX)"
	@if [ "$(PREFIX)" != /usr ]; then \
	  echo; \
	  echo "XScreenSaver runs savers only from /usr/libexec/xscreensaver and reads their"; \
	  echo "entries only from /usr/share/xscreensaver/config. To run this one, name the"; \
	  echo "launcher by its full path in the programs: list of ~/.xscreensaver:"; \
	  echo '  "Quorvellan"  $(PREFIX)/libexec/xscreensaver/quorvellan-xscreensaver --root  \\n\\'; \
	  echo "or install the package instead (make package; see README.md)."; \
	fi
