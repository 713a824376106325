# The two set-up commands: `make run` plays the game, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/install-deps.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench format sanitize clean install package \
  web-test web-measure web-screenshots

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quillmar $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The program, its assets, a desktop entry and icons under PREFIX (bin/, share/).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/ (install it with: sudo apt install ./$(BUILD)/quillmar_*.deb).
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)

# The web build's tests in headless Chromium (Playwright from tests/web/package-lock.json), its
# figures (download, first paint, frame times, a still page's CPU) and its screenshots.
web-test: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && npx playwright test

web-measure: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node measure.js

web-screenshots: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node screenshots.js

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

format:
	find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) build-asan
