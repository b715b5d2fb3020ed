# Thin front end over CMake: the commands the README names.
JOBS ?= $(shell nproc)
BUILD := build
SANITIZE_BUILD := build-sanitize
TOOLS := preproc.exe scaner.exe compiler.exe

.PHONY: all deps build test test-sanitize run bench fuzz-translator clean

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

# The editor starts in workspace/, beside the translator tools and a copy of
# the examples, so its files do not litter the repository.
run: build
	@mkdir -p workspace
	@for t in $(TOOLS); do [ -e $(BUILD)/$$t ] && ln -sf ../$(BUILD)/$$t workspace/$$t; done; true
	@[ -d examples ] && cp -n examples/*.tnk workspace/ 2>/dev/null; true
	@cd workspace && ../$(BUILD)/ternok

bench: build
	@scripts/deps.sh bench
	@bench/run.sh

# ---- fuzz-translator: random programs through the translator and a
# reference evaluator for FUZZ_SECONDS (default 300); FUZZ_SEED=N starts at seed N.
FUZZ_SECONDS ?= 300
fuzz-translator: build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) $(BUILD)/tests/tools/tool_tests --gtest_brief=1 \
	  --gtest_filter='Fuzz.RandomProgramsMatchTheReferenceEvaluator'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
