# Wraps CMake. `make run` and `make test` are the whole set-up on a fresh machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc)

# Debian packages each target needs; each target installs only its own.
# Building, running, installing: the compiler and the ALSA headers.
BUILD_PACKAGES = cmake make g++ pkg-config libasound2-dev
# Packaging: CPack computes Depends with dpkg-shlibdeps and file.
PACKAGE_PACKAGES = $(BUILD_PACKAGES) dpkg-dev file
# The tests: GoogleTest and libvterm, clang for the brief fuzzing, libfaketime
# to move a program's wall clock, locales (localedef makes a legacy 8-bit
# locale), and for the package check lintian, hardening-check (devscripts) and
# mandoc.
TEST_PACKAGES = $(PACKAGE_PACKAGES) libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-14-dev faketime \
                locales lintian devscripts mandoc
# The benchmarks: their drivers are built with the tests.
BENCH_PACKAGES = $(BUILD_PACKAGES) libgtest-dev libgmock-dev libvterm-dev hyperfine valgrind strace tmux tty-clock ncal time stress-ng \
                 locales
FUZZ_PACKAGES = $(BUILD_PACKAGES) libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-14-dev

# Debian's hardening flags when dpkg-buildflags is at hand; CMake adds what
# they lack (cmake/hardening.cmake), so a build without it is hardened too.
BUILDFLAGS = $(shell command -v dpkg-buildflags >/dev/null && \
               DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=cmdline)

.PHONY: all deps deps-package deps-test deps-bench deps-fuzz configure build run test test-main test-asan \
        test-fuzz test-package bench install package fuzz clean

all: build

# Installs the missing packages of a list: as root with apt-get, otherwise it
# prints the command.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install" $$missing; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(BUILD_PACKAGES))
deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES))
deps-test:
	$(call install_missing,$(TEST_PACKAGES))
deps-bench:
	$(call install_missing,$(BENCH_PACKAGES))
deps-fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))

$(BUILD)/CMakeCache.txt: | deps
	env $(BUILDFLAGS) cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/mongrid

# Every test: the normal build, then under the sanitizers, the fuzzers briefly, the package.
test: test-main test-asan test-fuzz test-package

# The tests are built into the same tree as the programs, once asked for.
test-main: deps-test configure
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Each fuzzer briefly on its corpus, so that a regression fails the tests.
test-fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON -DFUZZ=ON -DFUZZ_SECONDS=5 >/dev/null
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# Each fuzzer for FUZZ_SECONDS.
fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON -DFUZZ=ON \
	  -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DSANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps-bench configure
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	bench/run

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cd $(BUILD) && cpack -G DEB

# The package builds, passes lintian and hardening-check, installs into a
# scratch root and runs from there.
test-package: deps-test build
	tests/package_check.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
