# One entry point for both halves of Dayloom.
#   make run   install what is missing, build, start the program
#   make test  install what is missing, build, run every test suite

SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

DEBIAN_PACKAGES := build-essential cmake pkg-config git \
	libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev libbrotli-dev libpng-dev nlohmann-json3-dev libssl-dev \
	libgtest-dev libgmock-dev clang-format \
	xvfb xauth openbox x11-utils xdotool scrot webkit2gtk-driver

# Only `make fuzz` needs these; the test path never installs them.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_DIR ?= build-fuzz
FUZZ_TARGETS := fuzz_channel_message fuzz_page_path

.PHONY: all deps deps-debian deps-npm deps-fuzz ui host run install test test-ui test-host test-e2e lint-host bench fuzz clean

all: host

deps: deps-debian deps-npm

# Installs only the Debian packages that are missing, so a prepared machine pays nothing.
deps-debian:
	@missing=$$(for p in $(DEBIAN_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		SUDO=$$([ "$$(id -u)" = 0 ] || echo sudo); \
		$$SUDO apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
	@command -v node >/dev/null && command -v npm >/dev/null || \
		{ echo "Node.js 20 or newer with npm is needed (the machine's own, not Debian's older nodejs)"; exit 1; }

deps-fuzz:
	@missing=$$(for p in $(FUZZ_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		SUDO=$$([ "$$(id -u)" = 0 ] || echo sudo); \
		$$SUDO apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

deps-npm: ui/node_modules/.package-lock.json

ui/node_modules/.package-lock.json: ui/package.json ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund
	@touch $@

ui: deps-npm
	cd ui && npm run build

host: ui
	cmake -S host -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps host
	./$(BUILD_DIR)/dayloom

# The program, its desktop entry and its icons; PREFIX=/usr installs for the whole system.
PREFIX ?= /usr/local
install: host
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

test-ui: deps-npm
	cd ui && npm run check && npm run lint && npm test

test-host: host
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The real program (its test build with WebDriver support) under a private X display.
test-e2e: host
	host/e2e/with-display.sh node --test --test-concurrency=1 host/e2e/

lint-host:
	find host -name '*.cpp' -o -name '*.hpp' | xargs clang-format --dry-run --Werror

test: deps test-ui lint-host test-host test-e2e

bench: deps-npm host
	cd ui && npm run bench
	BUILD_DIR=$(BUILD_DIR) host/e2e/with-display.sh node host/bench/shell_bench.mjs
	DAYLOOM_E2E_HOST=$(abspath $(BUILD_DIR))/dayloom_e2e_host host/e2e/with-display.sh node host/bench/board_bench.mjs
	BUILD_DIR=$(BUILD_DIR) host/e2e/with-display.sh node host/bench/idle_cpu_bench.mjs

# Each target runs for FUZZ_SECONDS from the seeds in host/fuzz/corpus; what it learns is kept in
# $(FUZZ_DIR)/corpus, and a crashing input is left in $(FUZZ_DIR) as crash-*.
fuzz: deps-fuzz
	CXX=clang++ cmake -S host/fuzz -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
		seeds=host/fuzz/corpus/$${target#fuzz_}; learned=$(FUZZ_DIR)/corpus/$${target#fuzz_}; \
		mkdir -p $$learned; \
		echo "== $$target for $(FUZZ_SECONDS) s"; \
		(cd $(FUZZ_DIR) && ./$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-max_len=4096 ../$$learned ../$$seeds) || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) ui/build ui/.svelte-kit
