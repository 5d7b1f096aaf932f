# The two everyday commands: `make run` and `make test`. Both install what is
# missing first, so a fresh Debian 12 machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test bench clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/swiperun $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

# Every benchmark, one table of the figures beside their targets, JSON and a
# plot of a ten-minute run's frame costs under $(BUILD)/bench (docs/PERFORMANCE.md).
bench: build
	@bash scripts/bench-report.sh $(BUILD)

# An hour of endless autoplay in-process (`make test` runs five minutes of it).
SOAK_FRAMES ?= 216000
.PHONY: soak
soak: build
	SWIPERUN_SOAK_FRAMES=$(SOAK_FRAMES) $(BUILD)/soak_tests

clean:
	rm -rf $(BUILD)

# The browser build: emscripten from Debian, Bullet compiled from Debian's
# source package (scripts/web-deps.sh), the page in $(WEB_BUILD).
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
WEB_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web serve test-web

web:
	@WEB_DEPS=$(abspath $(WEB_BUILD))/deps bash scripts/web-deps.sh
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || $(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node web/serve.js $(WEB_BUILD) $(WEB_PORT)

# Debian's Chromium plays the page through playwright-core; without
# /usr/bin/chromium the test is skipped and says so.
test-web:
	@if [ ! -x /usr/bin/chromium ]; then \
	  echo "test-web: skipped: /usr/bin/chromium is not installed (apt-get install chromium)"; exit 0; fi; \
	$(MAKE) --no-print-directory web && \
	{ [ -d web/node_modules/playwright-core ] || (cd web && npm ci --no-audit --no-fund); } && \
	SWIPERUN_WEB_BUILD=$(abspath $(WEB_BUILD)) node --test tests/web/
