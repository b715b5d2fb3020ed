# Thin front end over CMake: the commands the README names.
JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
TOOLS := preproc.exe scaner.exe compiler.exe

.PHONY: all deps build test test-sanitize fuzz run bench clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTERNOK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

# The fuzzers, optimised and under AddressSanitizer and UndefinedBehavior-
# Sanitizer, for FUZZ_SECONDS in all, shared among them (the translator's
# too, where that target exists). A failing input is saved under
# tests/fuzz/cases/, where the unit tests replay it.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERNOK_SANITIZE=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target ternok_fuzz
	@if grep -q '^fuzz-translator:' Makefile; then \
	    share=$$(( $(FUZZ_SECONDS) / 4 )); \
	    $(FUZZ_BUILD)/tests/fuzz/ternok_fuzz --seconds $$(( $(FUZZ_SECONDS) - share )) && \
	    $(MAKE) --no-print-directory fuzz-translator FUZZ_SECONDS=$$share; \
	else \
	    $(FUZZ_BUILD)/tests/fuzz/ternok_fuzz --seconds $(FUZZ_SECONDS); \
	fi

# The editor starts in workspace/, beside the translator tools and a copy of
# the examples, so its files do not litter the repository.
run: build
	@mkdir -p workspace
	@for t in $(TOOLS); do [ -e $(BUILD)/$$t ] && ln -sf ../$(BUILD)/$$t workspace/$$t; done; true
	@[ -d examples ] && cp -n examples/*.tnk workspace/ 2>/dev/null; true
	@cd workspace && ../$(BUILD)/ternok

bench: build
	@bench/run.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
