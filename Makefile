# Two entry points for a fresh Debian machine:
#   make run    install what is missing, build the release game and start it in a window
#   make test   install what is missing, build debug and asan, run every test under both;
#               build the release game and benchmarks and run each benchmark once, briefly;
#               the browser tests (label web) run on the web build, which it builds first
# And for the browser:
#   make web    the same, then the web libraries (scripts/build-web-deps, once per machine) and
#               the wasm build: build/web/ (index.html, snake-climb.js/.wasm/.data), and
#               build/web-node/snake-climb.js, the same game as one node program
# Extra arguments for the game: make run ARGS="--bot"
#   make serve-web     serve the browser build (build/web) on 127.0.0.1 and print its address
#   make format        format every C++ source as .clang-format says; format-check only looks
.PHONY: run test bench web deps assets format format-check serve-web web-test-deps
.PHONY: test-steps build-asan test-asan build-debug test-debug build-release test-bench

ARGS ?=
# ctest's parallel jobs in `make test`: every core, and at least the presets' 8, since the
# window tests mostly wait on their paced frames.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && echo $$n || echo 8)

deps:
	@bash scripts/install-deps
	@bash scripts/fetch-sources

run: deps
	cmake --preset release
	cmake --build --preset release --target snake-climb
	./build/release/snake-climb $(ARGS)

# The builds run one after another, each on every core; each preset's tests run while the
# next preset builds. asan goes first, its tests being the longest. -Otarget prints each
# step's output whole when the step ends, so the parallel steps don't interleave.
test: deps web web-test-deps
	@$(MAKE) --no-print-directory -j4 -Otarget test-steps

test-steps: test-asan test-debug test-bench

build-asan:
	cmake --preset asan
	cmake --build --preset asan
test-asan: build-asan
	ctest --preset asan -j $(TEST_JOBS)

build-debug: build-asan
	cmake --preset debug
	cmake --build --preset debug
test-debug: build-debug
	ctest --preset debug -j $(TEST_JOBS)

# Release builds what it runs: the game and the benchmarks (the tests run in debug and asan).
build-release: build-debug
	cmake --preset release
	cmake --build --preset release --target snake-climb snake-climb-bench snake-climb-server-bench
test-bench: build-release
	./build/release/snake-climb-bench --benchmark_min_time=0.01
	./build/release/snake-climb-server-bench --benchmark_min_time=0.01

web: deps
	@bash scripts/build-web-deps >/dev/null  # progress on stderr; stdout is the prefix
	cmake --preset web
	cmake --build --preset web

bench: deps
	cmake --preset release
	cmake --build --preset release --target snake-climb-bench snake-climb-server-bench
	./build/release/snake-climb-bench $(ARGS)
	./build/release/snake-climb-server-bench $(ARGS)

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
