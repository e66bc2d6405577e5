# Tavorin: `make run` installs what is missing, builds and starts the app;
# `make test` builds and runs every test.
BUILD ?= build
# The native test programs built again with AddressSanitizer and
# UndefinedBehaviorSanitizer, beside the ordinary build.
SANITIZE_BUILD ?= $(BUILD)-sanitize
JOBS ?= $(shell nproc)
# Where the system's Node.js is older than the front-end tools accept, the deps
# step installs a pinned LTS here; every step below finds it first.
export PATH := $(abspath $(BUILD))/node/node_modules/.bin:$(PATH)

.PHONY: all run test lint format deps ui native native-sanitized build desktop-entry bench clean

all: build

deps:
	scripts/install-deps.sh $(BUILD)

ui: deps
	npx vite build

native: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	ninja -C $(BUILD) -j $(JOBS)

build: native

native-sanitized: ui
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_SANITIZE=ON
	ninja -C $(SANITIZE_BUILD) -j $(JOBS) tavorin_native_tests

# Registers the tavorin: link scheme for this user, pointing at this build.
desktop-entry: build
	scripts/install-desktop-entry.sh "$(abspath $(BUILD))/tavorin"

run: build desktop-entry
	scripts/install-trends-package.sh $(BUILD)
	$(BUILD)/tavorin

test: build native-sanitized
	scripts/run-tests.sh $(BUILD) $(SANITIZE_BUILD)

# The front end's structure checks alone (no cycles, the layers' directions).
lint:
	npx eslint ui src/shell

# Lays out the TypeScript and JavaScript as the tests expect (Prettier).
format:
	npx prettier --write --log-level warn "**/*.{ts,tsx,js,mjs,cjs}"

bench: build
	$(BUILD)/tavorin_bench

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) dist
