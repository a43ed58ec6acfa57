# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over CMake so that two commands do everything on a fresh
# Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ccache, when it is there, keeps a rebuild after a switch short.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	$(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)) $(CMAKE_FLAGS)

# The engine and store tests again, with AddressSanitizer and UBSan. Without
# CMAKE_FLAGS: GCC's sanitizer instrumentation makes -Warray-bounds report
# reads that are in bounds, so warnings are not errors in this build.
ASAN_BUILD_DIR ?= build-asan
ASAN_FLAGS = -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_UI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE
# How long each fuzz target runs in `make fuzz`: FUZZ_SECONDS (60 when
# FUZZ_RUNS is not given) or FUZZ_RUNS inputs, with FUZZ_FORK worker processes;
# e.g. `make fuzz FUZZ_RUNS=10000000 FUZZ_FORK=2` for a long run.
FUZZ_SECONDS ?=
FUZZ_RUNS ?=
FUZZ_FORK ?= 1

.PHONY: all deps deps-run build build-run run test test-asan fuzz bench format clean install deb

all: build

# What the program needs to build and run; the tests' packages on top.
deps-run:
	@scripts/install-deps.sh run
deps:
	@scripts/install-deps.sh test

# `make run` builds the program alone, without the tests (and without
# GoogleTest installed); every other target builds everything.
build-run: deps-run
	$(CMAKE_CONFIGURE) -DKORVEL_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korvel

build: deps
	$(CMAKE_CONFIGURE) -DKORVEL_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build-run
	$(BUILD_DIR)/app/korvel

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) test-asan

$(ASAN_BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(ASAN_FLAGS)

test-asan: deps $(ASAN_BUILD_DIR)/build.ninja
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_FORK=$(FUZZ_FORK) JOBS=$(JOBS) \
	  scripts/run-fuzz.sh

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# The program knows the prefix it was built for (an installed copy keeps its
# settings in ~/.config/Korvel), so install builds for PREFIX first.
PREFIX ?= /usr/local
install: deps-run
	$(CMAKE_CONFIGURE) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korvel korvel-sql korvel_package_files
	cmake --install $(BUILD_DIR)

# The package installs into /usr: build/korvel_<version>_<arch>.deb.
deb: deps-run
	$(CMAKE_CONFIGURE) -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korvel korvel-sql korvel_package_files
	cd $(BUILD_DIR) && cpack -G DEB

# The folders the format_check test checks (cmake/FormatCheck.cmake), with
# the clang-format it finds first.
CLANG_FORMAT ?= $(shell command -v clang-format-14 2>/dev/null || command -v clang-format 2>/dev/null)
format:
	@test -n "$(CLANG_FORMAT)" || { echo "clang-format is not installed; make deps installs it" >&2; exit 1; }
	find app src tests bench cli fuzz packaging -name '*.cpp' -o -name '*.h' | xargs $(CLANG_FORMAT) -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) build-fuzz
