# The targets behind the README's two commands, `./setup run` and `./setup test`
# (which install make and the rest first); `make run` and `make test` once
# make is there.
BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600

.PHONY: all deps configure build run test package fuzz bench format clean

all: build

deps:
	@scripts/install-deps

# Our own builds treat warnings as errors and include the benchmarks; a
# plain `cmake` configure (a packager's) does neither.
DEV_OPTIONS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DMIVOLA_BENCH=ON
# Rebuilds in several work trees are much cheaper through ccache, when it is there.
ifneq ($(shell command -v ccache),)
DEV_OPTIONS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
endif

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_OPTIONS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display. Start the program on a desktop, or under Xvfb:" >&2; \
	  echo "  xvfb-run -s '-screen 0 1024x768x24' $(BUILD)/mivola $(BUILD)/demo/demo.dsk" >&2; \
	  exit 1; \
	fi
	@if [ -f $(BUILD)/demo/demo.dsk ]; then exec $(BUILD)/mivola $(BUILD)/demo/demo.dsk; else exec $(BUILD)/mivola; fi

# CTest keeps a skipped test's output to itself; the reasons are listed after.
test: build
	@cd $(BUILD) && status=0 && \
	  { ctest --output-on-failure --no-tests=error -j $(JOBS) --output-junit ctest-results.xml || status=$$?; } && \
	  $(CURDIR)/scripts/skip-reasons ctest-results.xml && exit $$status

# The Debian package (build/mivola_<version>_<arch>.deb), made by CPack from
# the install rules; install it with `apt install ./build/mivola_*.deb`.
package: build
	@cd $(BUILD) && cpack

# libFuzzer targets with clang and the sanitizers; each runs FUZZ_SECONDS.
fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DMIVOLA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Builds only the benchmarks and the programs they run, then runs them all.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target mivola-benchmarks
	@scripts/run-bench $(BUILD)

# Formats every C++ source with the project's .clang-format.
format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
