# Thin front end over CMake: the commands the README names.
JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize

# Each target asks scripts/deps.sh for its own set of dependencies, and only
# the test targets configure the tests (so building needs no test framework).
# Target-specific values reach the prerequisites too.
DEPS := build
TESTING := OFF

# Our own builds treat every warning as an error; a plain CMake build shows
# them and goes on.
CMAKE_FLAGS := -DTERNOK_WERROR=ON

FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

# Another compiler or build type, each in a folder of its own:
#   make test-config COMPILER=clang TYPE=Release    (in build-clang-Release/)
COMPILER ?= gcc
TYPE ?= Release
CONFIG_BUILD = build-$(COMPILER)-$(TYPE)
C_gcc := gcc
CXX_gcc := g++
C_clang := clang
CXX_clang := clang++

.PHONY: all deps build test test-sanitize test-config fuzz run bench package fuzz-translator \
	fuzz-heap clean

all: build

deps:
	@scripts/deps.sh $(DEPS)

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$(TESTING) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: DEPS := test
test: TESTING := ON
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: DEPS := test
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTERNOK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

# Every test on the build of COMPILER (gcc or clang) and TYPE (Debug, Release,
# RelWithDebInfo, MinSizeRel).
test-config: DEPS := test
test-config: deps
	$(if $(CXX_$(COMPILER)),,$(error COMPILER is gcc or clang, not '$(COMPILER)'))
	@cmake -S . -B $(CONFIG_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=$(TYPE) \
	  -DCMAKE_C_COMPILER=$(C_$(COMPILER)) -DCMAKE_CXX_COMPILER=$(CXX_$(COMPILER)) >/dev/null
	@cmake --build $(CONFIG_BUILD) -j $(JOBS)
	@cd $(CONFIG_BUILD) && ctest --output-on-failure -j $(JOBS)

# The fuzzers, optimised and under AddressSanitizer and UndefinedBehavior-
# Sanitizer, for FUZZ_SECONDS in all: half to the editor's fuzzers, a
# quarter to a program's output under glibc's heap checks (fuzz-heap), a
# quarter to the translator's random programs. A failing input is saved
# under tests/fuzz/cases/, where the unit tests replay it.
fuzz: DEPS := test
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERNOK_SANITIZE=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target ternok_fuzz
	@share=$$(( $(FUZZ_SECONDS) / 4 )); \
	$(FUZZ_BUILD)/tests/fuzz/ternok_fuzz --seconds $$(( $(FUZZ_SECONDS) - 2 * share )) && \
	$(MAKE) --no-print-directory fuzz-heap FUZZ_SECONDS=$$share && \
	$(MAKE) --no-print-directory fuzz-translator FUZZ_SECONDS=$$share

# A program's output through the release build under glibc's heap checks for
# FUZZ_SECONDS: libvterm, which the sanitizers do not instrument, corrupts
# its heap only where they are not (and a hang is caught by the time limit
# of each input either way).
fuzz-heap: DEPS := test
fuzz-heap: TESTING := ON
fuzz-heap: build
	@tests/with_heap_checks.sh $(BUILD)/tests/fuzz/ternok_fuzz --seconds $(FUZZ_SECONDS) \
	  child_output child_escapes

# The editor starts in workspace/, beside the translator tools and a copy of
# the examples, so its files do not litter the repository. The folder is made
# by the same script a teacher uses, told where the build keeps the tools.
run: build
	@$(BUILD)/ternok-workspace --tools $(BUILD) --examples examples workspace >/dev/null
	@cd workspace && ../$(BUILD)/ternok

bench: DEPS := bench
bench: build
	@bench/run.sh

# build/ternok_<version>_<arch>.deb, checked by lintian: any error fails.
# The name is known only once the build is configured, so it is looked up late.
DEB = $(BUILD)/ternok_$(shell sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' \
	$(BUILD)/CMakeCache.txt)_$(shell dpkg --print-architecture).deb
package: DEPS := package
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@lintian --fail-on error $(DEB)
	@echo "package: $(DEB)"

# Random programs through the translator and a reference evaluator for
# FUZZ_SECONDS; FUZZ_SEED=N starts at seed N.
fuzz-translator: DEPS := test
fuzz-translator: TESTING := ON
fuzz-translator: build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) $(BUILD)/tests/tools/tool_tests --gtest_brief=1 \
	  --gtest_filter='Fuzz.RandomProgramsMatchTheReferenceEvaluator'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) build-gcc-* build-clang-*
