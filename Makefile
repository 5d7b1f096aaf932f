# The two everyday commands: `make run` and `make test`. Both install what is
# missing first, so a fresh Debian 12 machine needs nothing else.
BUILD ?= build
# Parallel compile jobs; the machine's cores by default.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Arguments `make run` hands to the game: make run ARGS="--autoplay --mode easy".
ARGS ?=

# `make test-sanitize` runs every test a second time under AddressSanitizer
# and UndefinedBehaviorSanitizer, in a build folder of its own.
ASAN_BUILD ?= build-asan
# -O1 with line tables only: about half the compile time of the main build's
# flags, and still the file and line of every frame in a report.
ASAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# libFuzzer targets for scene, prefab, script and save files (tests/fuzz/README.md).
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX ?= clang++
FUZZ_TIME ?= 180
FUZZ_JOBS ?= 2
FUZZ_ARGS ?=
FUZZERS = scene prefab script settings
FUZZ_DIR = $(abspath $(FUZZ_BUILD))
# The save-file target commits to disk on every input; memory is faster.
# Each run gets a scratch folder there, removed afterwards even when a
# target crashed and left its own folders behind.
FUZZ_TMP = $(shell [ -w /dev/shm ] && echo /dev/shm || echo /tmp)
FUZZ_SCRATCH = scratch=$$(mktemp -d $(FUZZ_TMP)/swiperun-fuzz-run-XXXXXX); trap 'rm -rf "$$scratch"' EXIT;

.PHONY: all deps build run test test-sanitize bench deb clean fuzz fuzz-build fuzz-merge fuzz-regress format tidy

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# Everything: the game, its install files, the tests and the benchmarks.
build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the game: a player waiting to play needs no tests.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target swiperun
	./$(BUILD)/swiperun $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-crossbuild
	@$(MAKE) --no-print-directory test-web

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) $(ASAN_CMAKE_FLAGS) -DSWIPERUN_SANITIZE=ON -DSWIPERUN_BENCH=OFF

# The test list is read from the binaries while building, so the build
# needs the sanitizer settings too.
test-sanitize: deps $(ASAN_BUILD)/CMakeCache.txt
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Lays every C++ file out as .clang-format says (`make test` checks it).
format: deps
	@bash scripts/format.sh

# clang-tidy with every check of .clang-tidy over src/ (`make test` runs a
# quicker set of them).
tidy: build
	@bash scripts/clang-tidy.sh $(BUILD) $(JOBS)

# Every benchmark, one table of the figures beside their targets, JSON and a
# plot of a ten-minute run's frame costs under $(BUILD)/bench (docs/PERFORMANCE.md).
bench: build
	@bash scripts/bench-report.sh $(BUILD)

# An hour of endless autoplay in-process (`make test` runs five minutes of it),
# then games killed at random while four share a save folder (`make test`
# kills 60).
SOAK_FRAMES ?= 216000
SOAK_SAVE_KILLS ?= 1000
.PHONY: soak
soak: build
	SWIPERUN_SOAK_FRAMES=$(SOAK_FRAMES) $(BUILD)/soak_tests
	SWIPERUN_SAVE_KILLS=$(SOAK_SAVE_KILLS) $(BUILD)/game_tests --gtest_filter='RecordsCrashTest.FourGamesKilledAtRandomLoseNoRecord'

$(FUZZ_BUILD)/CMakeCache.txt:
	@command -v $(FUZZ_CXX) >/dev/null || { echo "make fuzz needs clang with libFuzzer: apt-get install clang-14 libclang-rt-14-dev"; exit 1; }
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  -DSWIPERUN_FUZZ=ON -DSWIPERUN_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Each target for FUZZ_TIME seconds with FUZZ_JOBS workers. New inputs gather
# in $(FUZZ_BUILD)/corpus, findings in $(FUZZ_BUILD)/artifacts; the kept
# corpus under tests/fuzz/corpus changes only through `make fuzz-merge`.
fuzz: fuzz-build
	@$(FUZZ_SCRATCH) failed=""; for t in $(FUZZERS); do \
	  echo "== fuzz_$$t for $(FUZZ_TIME) s"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts/$$t $(FUZZ_DIR)/logs/$$t tests/fuzz/corpus/$$t; \
	  dict=tests/fuzz/$$t.dict; [ -f $$dict ] || dict=tests/fuzz/scene.dict; \
	  ( cd $(FUZZ_DIR)/logs/$$t && TMPDIR=$$scratch $(FUZZ_DIR)/fuzz_$$t -dict=$(CURDIR)/$$dict \
	      -max_total_time=$(FUZZ_TIME) -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) -timeout=10 -rss_limit_mb=2048 \
	      -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t/ $(FUZZ_ARGS) $(FUZZ_DIR)/corpus/$$t \
	      $(CURDIR)/tests/fuzz/corpus/$$t $(CURDIR)/tests/fuzz/seeds/$$t ) \
	    || { echo "fuzz_$$t found a fault: see $(FUZZ_DIR)/artifacts/$$t and $(FUZZ_DIR)/logs/$$t"; failed="$$failed $$t"; }; \
	done; \
	[ -z "$$failed" ] || { echo "faults found by:$$failed"; exit 1; }

# Minimises everything found so far into tests/fuzz/corpus; what the seeds
# hold already is not kept twice.
fuzz-merge: fuzz-build
	@set -e; $(FUZZ_SCRATCH) for t in $(FUZZERS); do \
	  rm -rf $(FUZZ_DIR)/merged/$$t; mkdir -p $(FUZZ_DIR)/merged/$$t $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/logs tests/fuzz/corpus/$$t; \
	  log=$(FUZZ_DIR)/logs/$$t-merge.log; \
	  TMPDIR=$$scratch $(FUZZ_DIR)/fuzz_$$t -merge=1 $(FUZZ_DIR)/merged/$$t \
	    tests/fuzz/corpus/$$t tests/fuzz/seeds/$$t $(FUZZ_DIR)/corpus/$$t > $$log 2>&1 || { tail -30 $$log; exit 1; }; \
	  for s in tests/fuzz/seeds/$$t/*; do rm -f $(FUZZ_DIR)/merged/$$t/$$(sha1sum "$$s" | cut -d' ' -f1); done; \
	  rm -f tests/fuzz/corpus/$$t/*; cp $(FUZZ_DIR)/merged/$$t/* tests/fuzz/corpus/$$t/; \
	  echo "fuzz_$$t: $$(ls tests/fuzz/corpus/$$t | wc -l) inputs kept"; \
	done

# Every kept input once through its target: a quick check after a change.
fuzz-regress: fuzz-build
	@set -e; $(FUZZ_SCRATCH) for t in $(FUZZERS); do \
	  mkdir -p $(FUZZ_DIR)/logs; log=$(FUZZ_DIR)/logs/$$t-regress.log; \
	  TMPDIR=$$scratch $(FUZZ_DIR)/fuzz_$$t -runs=0 tests/fuzz/corpus/$$t tests/fuzz/seeds/$$t > $$log 2>&1 \
	    || { tail -30 $$log; echo "fuzz_$$t failed on a kept input"; exit 1; }; \
	  echo "fuzz_$$t: every kept input passes"; \
	done

# The Debian package, in a build folder of its own: optimised and hardened,
# without tests or benchmarks, the program in /usr/games as Debian keeps
# games, looking for its assets beside itself only (never in this source tree).
DEB_BUILD ?= build-deb
DEB_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DSWIPERUN_TESTS=OFF -DSWIPERUN_BENCH=OFF -DSWIPERUN_SOURCE_ASSETS=OFF -DSWIPERUN_DEBIAN_DOCS=ON \
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"

$(DEB_BUILD)/CMakeCache.txt:
	cmake -S . -B $(DEB_BUILD) $(DEB_CMAKE_FLAGS)

deb: deps $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/swiperun_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

# The browser build: emscripten from Debian, Bullet compiled from Debian's
# source package (scripts/web-deps.sh), the page in $(WEB_BUILD).
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
WEB_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web web-setup serve test-web test-crossbuild

# Bullet for the browser and the configured build folder, shared by the page
# and the headless runner under node.
web-setup:
	@WEB_DEPS=$(abspath $(WEB_BUILD))/deps JOBS=$(JOBS) bash scripts/web-deps.sh
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || $(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release

web: web-setup
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node web/serve.js $(WEB_BUILD) $(WEB_PORT)

# Debian's Chromium plays the page through playwright-core; without
# /usr/bin/chromium the test is skipped and says so. One test file at a
# time: each drives a software-rendering Chromium of its own.
test-web:
	@if [ ! -x /usr/bin/chromium ]; then \
	  echo "test-web: skipped: /usr/bin/chromium is not installed (apt-get install chromium)"; exit 0; fi; \
	$(MAKE) --no-print-directory web && \
	{ [ -d web/node_modules/playwright-core ] || (cd web && npm ci --no-audit --no-fund); } && \
	SWIPERUN_WEB_BUILD=$(abspath $(WEB_BUILD)) node --test --test-concurrency=1 tests/web/

# The browser build's headless runner (on the page's own objects, run by node)
# and the desktop program play the runs of tests/crossbuild/; their traces and
# saves must be the same to the last byte.
test-crossbuild: deps $(BUILD)/CMakeCache.txt web-setup
	cmake --build $(BUILD) -j $(JOBS) --target swiperun
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target swiperun_node
	SWIPERUN_DESKTOP=$(abspath $(BUILD))/swiperun SWIPERUN_NODE=$(abspath $(WEB_BUILD))/swiperun_node.js \
	  node --test tests/crossbuild/
