# The two commands a newcomer needs:
#   make run    builds and starts the saver
#   make test   builds and runs every test: unit tests, the Windows cross
#               compile of src/, and the unit tests under the sanitizers
# Both first install what is missing (scripts/install-deps).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= Release

.PHONY: run test deps build unit windows-check sanitize clean bench

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

run: build
	build/bin/quorvellan /s

test: unit windows-check sanitize

unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# src/ compiled by the MinGW i686 cross compiler against the system's own
# <windows.h>, <ddraw.h>, <d3d.h>: the check that src/ uses only published API.
windows-check: deps
	cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build-win -j $(JOBS)

sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVELLAN_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The software device under the saver's frame load, then the saver's whole RunFrame
# (benchmarks, not tests).
bench: build
	build/bin/quorvellan-bench && build/bin/quorvellan-bench --whole-frame

clean:
	rm -rf build build-win build-asan
