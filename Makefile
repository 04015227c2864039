# The two commands a newcomer needs: `make run` and `make test`.
SHELL := /bin/bash
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
LISTEN     ?= 127.0.0.1:8080
DATA_DIR   ?= $(CURDIR)/.data
WEB_DIST   := $(CURDIR)/web/dist
CMAKE_FLAGS ?=

.PHONY: all setup configure build build-web build-native run test test-native test-web test-lint test-docs test-e2e install clean

all: build

setup:
	@scripts/setup

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORBELA_WEB_DIST=$(WEB_DIST) $(CMAKE_FLAGS) >/dev/null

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

test-web:
	@if [ -f web/package.json ]; then cd web && npx vitest run; fi

test-lint:
	@if [ -f web/package.json ]; then cd web && npx eslint .; fi

test-docs:
	@cd docs && npm run --silent lint

test-e2e:
	@cd e2e && BUILD_DIR=$(abspath $(BUILD_DIR)) npx vitest run

install: build
	@cmake --install $(BUILD_DIR) --prefix $(or $(PREFIX),$(HOME)/.local)

clean:
	@rm -rf $(BUILD_DIR) web/dist
