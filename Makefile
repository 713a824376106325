# The two set-up commands: `make run` plays the game, `make test` builds and runs every test.
# Both install missing Debian packages first (scripts/install-deps.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=
PREFIX ?= /usr/local

WEB_BUILD ?= build-web
PORT ?= 8080

.PHONY: all deps configure build run test bench format sanitize clean install package web web-deps web-serve \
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

# The stripped program, its assets, a desktop entry and icons under PREFIX (games/, libexec/, share/).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/ (install it with: sudo apt install ./$(BUILD)/quillmar_*.deb).
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

format:
	find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

# The game as a web page in $(WEB_BUILD)/ (quillmar.html, .js, .wasm, .data). The libraries
# are built once from Debian's source packages into $(WEB_BUILD)/deps (scripts/web-deps.sh).
web-deps:
	bash scripts/install-deps.sh --web
	JOBS=$(JOBS) bash scripts/web-deps.sh $(WEB_BUILD)/deps

web: web-deps
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page on http://127.0.0.1:$(PORT)/ (gzip, as a server would send it).
web-serve:
	python3 scripts/web-serve.py $(WEB_BUILD) --port $(PORT)

# The web build's tests in headless Chromium (Playwright from tests/web/package-lock.json), its
# figures (download, first paint, frame times, a still page's CPU) and its screenshots.
web-test: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && QM_WEB_DIR=$(abspath $(WEB_BUILD)) npx playwright test

web-measure: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && QM_WEB_DIR=$(abspath $(WEB_BUILD)) node measure.js

web-screenshots: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && QM_WEB_DIR=$(abspath $(WEB_BUILD)) node screenshots.js

# The web libraries in $(WEB_BUILD)/deps stay: they take the longest to build.
clean:
	rm -rf $(BUILD) build-asan
	[ ! -d $(WEB_BUILD) ] || find $(WEB_BUILD) -mindepth 1 -maxdepth 1 ! -name deps -exec rm -rf {} +
