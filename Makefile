# Two entry points for a fresh Debian machine:
#   make run    install what is missing, build the release game and start it in a window
#   make test   install what is missing, build debug and asan, run every test under both;
#               build release too (its tests included) and run each benchmark once, briefly;
#               the browser tests (label web) run on the web build, which it builds first
# And for the browser:
#   make web    the same, then the web libraries (scripts/build-web-deps, once per machine) and
#               the wasm build: build/web/ (index.html, snake-climb.js/.wasm/.data), and
#               build/web-node/snake-climb.js, the same game as one node program
# Extra arguments for the game: make run ARGS="--bot"
#   make serve-web     serve the browser build (build/web) on 127.0.0.1 and print its address
#   make format        format every C++ source as .clang-format says; format-check only looks
.PHONY: run test bench web deps assets format format-check serve-web web-test-deps

ARGS ?=

deps:
	@bash scripts/install-deps
	@bash scripts/fetch-sources

run: deps
	cmake --preset release
	cmake --build --preset release --target snake-climb
	./build/release/snake-climb $(ARGS)

test: deps web web-test-deps
	cmake --preset debug
	cmake --build --preset debug
	ctest --preset debug
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset release
	cmake --build --preset release
	./build/release/snake-climb-bench --benchmark_min_time=0.01

web: deps
	@bash scripts/build-web-deps >/dev/null  # progress on stderr; stdout is the prefix
	cmake --preset web
	cmake --build --preset web

bench: deps
	cmake --preset release
	cmake --build --preset release --target snake-climb-bench
	./build/release/snake-climb-bench $(ARGS)

# The browser tests' own packages, as tests/web/package-lock.json pins them.
web-test-deps:
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# Serves the browser build (build/web) on 127.0.0.1 and prints its address; PORT=0 picks one.
PORT ?= 8080
serve-web:
	python3 scripts/serve-web --port $(PORT)

# Redraws the sprites and resynthesises the sounds into assets/.
assets: deps
	cmake --preset release
	cmake --build --preset release --target make_assets
	./build/release/make_assets assets

FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.h')

format:
	clang-format -i $(FORMAT_SOURCES)

format-check:
	clang-format --dry-run -Werror $(FORMAT_SOURCES)
