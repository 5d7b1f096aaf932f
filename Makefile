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

bench: build
	@mkdir -p $(BUILD)/bench
	@for b in $(BUILD)/bench_*; do \
	  [ -x "$$b" ] || continue; \
	  n=$$(basename $$b); \
	  echo "== $$n"; \
	  $$b --benchmark_out=$(BUILD)/bench/$$n.json --benchmark_out_format=json || exit 1; \
	done

clean:
	rm -rf $(BUILD)
