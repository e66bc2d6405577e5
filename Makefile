# Tavorin: `make run` installs what is missing, builds and starts the app;
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where the system's Node.js is older than the front-end tools accept, the deps
# step installs a pinned LTS here; every step below finds it first.
export PATH := $(abspath $(BUILD))/node/node_modules/.bin:$(PATH)

.PHONY: all run test lint deps ui native build desktop-entry bench clean

all: build

deps:
	scripts/install-deps.sh $(BUILD)

ui: deps
	npx vite build

native: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	ninja -C $(BUILD) -j $(JOBS)

build: native

# Registers the tavorin: link scheme for this user, pointing at this build.
desktop-entry: build
	scripts/install-desktop-entry.sh "$(abspath $(BUILD))/tavorin"

run: build desktop-entry
	$(BUILD)/tavorin

test: build
	scripts/run-tests.sh $(BUILD)

# The front end's structure checks alone (no cycles, the layers' directions).
lint:
	npx eslint ui

bench: build
	$(BUILD)/tavorin_bench

clean:
	rm -rf $(BUILD) dist
