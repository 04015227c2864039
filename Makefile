# The two commands a newcomer needs: `make run` and `make test`.
SHELL := /bin/bash
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
LISTEN     ?= 127.0.0.1:8080
DATA_DIR   ?= $(CURDIR)/.data
WEB_DIST   := $(CURDIR)/web/dist
CMAKE_FLAGS ?=

.PHONY: all setup configure build build-web build-native run test test-native test-postgres test-web test-lint test-docs test-e2e test-clocks install clean
.PHONY: package check-package test-package
.PHONY: build-asan test-asan build-tsan test-tsan fuzz bench-crash

all: build

setup:
	@scripts/setup

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORBELA_WEB_DIST=$(WEB_DIST) \
	  -DORBELA_API_BASE_URL=$${VITE_API_BASE_URL:-http://$(LISTEN)/api} $(CMAKE_FLAGS) >/dev/null

# The interface is built first: the desktop host embeds it.
build-web:
	@if [ -f web/package.json ]; then cd web && VITE_API_BASE_URL=$${VITE_API_BASE_URL:-http://$(LISTEN)/api} npm run --silent build; fi

build-native: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build: setup build-web build-native

run: build
	@LISTEN=$(LISTEN) DATA_DIR=$(DATA_DIR) WEB_DIST=$(WEB_DIST) BUILD_DIR=$(BUILD_DIR) scripts/run

test: setup build
	@BUILD_DIR=$(BUILD_DIR) scripts/test

test-native:
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The black-box API suite again with every service on PostgreSQL, and the PostgreSQL store's own tests, on a
# throwaway server (scripts/postgres) that is stopped whatever happens.
test-postgres:
	@dir=$$(mktemp -d -u /tmp/orbela-pg.XXXXXX); \
	url=$$($(CURDIR)/scripts/postgres start "$$dir") || exit 1; \
	trap '$(CURDIR)/scripts/postgres stop "'"$$dir"'"' EXIT; \
	cd $(BUILD_DIR) && export ORBELA_TEST_POSTGRES_URL="$$url" && \
	server/orbela-server-unit-tests --gtest_filter='Postgres*' --gtest_brief=1 && \
	ctest --output-on-failure -j $(JOBS) -L 'postgres'

test-web:
	@if [ -f web/package.json ]; then cd web && npx vitest run; fi

test-lint:
	@if [ -f web/package.json ]; then cd web && npx eslint .; fi

test-docs:
	@cd docs && npm run --silent lint

test-e2e:
	@cd e2e && BUILD_DIR=$(abspath $(BUILD_DIR)) npx vitest run

# The date-sensitive suites again under other clocks (libfaketime): a Sunday whose week crosses the year end,
# the spring-forward gap in Rome and the last half hour of 29 February. Each clock starts at its instant and runs
# on from there ("@"), so timers fire; the monotonic clock stays real. The service's date rules run as well when
# its unit tests are built. Prints the clocks that failed.
CLOCKS ?= 2027-01-03T16:00:00/UTC 2027-03-28T01:30:00/Europe/Rome 2028-02-29T23:30:00/UTC
CLOCK_WEB_SUITES ?= planning/calendar planning/tasks planning/task-list planning/task-editor areas/anniversaries areas/review planning/week
CLOCK_NATIVE_TESTS ?= Domain*:McpTools*
# Node under the fake clock must read the clock's date, or the runs below would prove nothing.
CLOCK_CHECK = const d = new Date(); console.log(`node reads $${d}`); process.exitCode = d.toLocaleDateString("sv") === process.argv[1] ? 0 : 1
test-clocks:
	@failed=(); \
	for clock in $(CLOCKS); do \
	  at="$${clock%%/*}"; at="$${at/T/ }"; zone="$${clock#*/}"; ok=1; \
	  echo "--- clock $$at $$zone"; \
	  run() { TZ="$$zone" FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "@$$at" "$$@"; }; \
	  run node -e '$(CLOCK_CHECK)' "$${at% *}" || ok=0; \
	  (cd web && run npx vitest run $(CLOCK_WEB_SUITES)) || ok=0; \
	  unit="$(BUILD_DIR)/server/orbela-server-unit-tests"; \
	  if [ -x "$$unit" ]; then run "$$unit" --gtest_filter='$(CLOCK_NATIVE_TESTS)' --gtest_brief=1 || ok=0; fi; \
	  [ $$ok = 1 ] || failed+=("$$at $$zone"); \
	done; \
	if [ $${#failed[@]} -gt 0 ]; then printf 'failed under the clock %s\n' "$${failed[@]}"; exit 1; fi; \
	echo "every clock passed"

install: build
	@cmake --install $(BUILD_DIR) --prefix $(or $(PREFIX),$(HOME)/.local)

clean:
	@rm -rf $(BUILD_DIR) web/dist

# ---- Checked builds: sanitizers, fuzzing, crash safety ---------------------------------------------------------
# The service and its tests with AddressSanitizer + UndefinedBehaviorSanitizer, built by clang so that the same
# build makes the libFuzzer targets (the desktop window is left out; the host's parsers have fuzz targets of their own).
ASAN_DIR     ?= build-asan
TSAN_DIR     ?= build-tsan
CLANG_CC     ?= clang-16
CLANG_CXX    ?= clang++-16
FUZZ_SECONDS ?= 60
CHECKED_FLAGS = -DCMAKE_C_COMPILER=$(CLANG_CC) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DCMAKE_BUILD_TYPE=Debug \
                -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
                -DORBELA_BUILD_HOST=OFF
# A sanitizer report ends the process with an error, so the test that met it fails.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build-asan:
	@cmake -S . -B $(ASAN_DIR) $(CHECKED_FLAGS) -DORBELA_SANITIZE=address,undefined -DORBELA_FUZZ=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)

# Unit and API tests, the crash test and the replay of every fuzz corpus, on the checked build.
test-asan: build-asan
	@cd $(ASAN_DIR) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer over the concurrency-heavy tests: the API tests that drive the server's I/O threads and worker
# pool with many connections, and the crash test's concurrent writers. Not part of `make test`.
TSAN_TESTS ?= CrashSafety|Hostile|Http|Lifecycle|Sessions|Accounts|TaskWrites|Notes|Validators|BoundedPool
build-tsan:
	@cmake -S . -B $(TSAN_DIR) $(CHECKED_FLAGS) -DORBELA_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target orbela-server orbela-server-api-tests orbela-server-crash-tests orbela-server-unit-tests

test-tsan: build-tsan
	@cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# Runs every fuzz target for FUZZ_SECONDS on a copy of its seed corpus and prints executions and findings.
fuzz: build-asan
	@FUZZ_SECONDS=$(FUZZ_SECONDS) server/fuzz/run-all.sh $(ASAN_DIR)

# The long crash run: ROUNDS rounds of concurrent writes and SIGKILL; prints rounds, writes acknowledged and lost.
bench-crash: build-native
	@BUILD_DIR=$(BUILD_DIR) bench/crash/run.sh

# ---- Debian packages ---------------------------------------------------------------------------------------------
# `make package`: dist/orbela_VERSION_ARCH.deb (the desktop window) and dist/orbela-server_VERSION_ARCH.deb (the
# service) from a Release build of their own with Debian's hardening flags (CMAKE_FLAGS passes the update key, e.g.
# CMAKE_FLAGS=-DORBELA_UPDATE_PUBKEY=...). The web build is the one in web/dist (VITE_API_BASE_URL applies).
PACKAGE_BUILD_DIR ?= build-package
package: setup build-web
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DORBELA_WEB_DIST=$(WEB_DIST) \
	  -DORBELA_API_BASE_URL=$${VITE_API_BASE_URL:-http://$(LISTEN)/api} \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS) --target orbela orbela-server
	@rm -f dist/orbela_*.deb dist/orbela-server_*.deb
	@scripts/package --build $(PACKAGE_BUILD_DIR) --out $(CURDIR)/dist

# The packages of the current build, checked without installing them (part of `make test`).
check-package:
	@BUILD_DIR=$(BUILD_DIR) scripts/check-package

# Installs both packages into a throwaway Debian root, uses them there and removes them (not part of `make test`).
test-package: package
	@scripts/test-package $(CURDIR)/dist
