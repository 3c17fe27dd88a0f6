# Thin front door over CMake presets. `make test` and `make run` install what is missing first.
.PHONY: all setup setup-run build run test test-native test-windows bench fuzz fuzz-ci screenshot package \
        windows format format-check clean
.PHONY: check lint tidy

CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DQUILLORA_WERROR=ON
endif
# WINDOWS=0 skips the Windows cross build and its Wine suites in `make test`.
WINDOWS ?= 1
JOBS ?= $(shell nproc)

all: build

# What `make run` needs; everything else (tests, benchmarks, packaging) comes on top.
RUN_PACKAGE_LISTS = tools/debian-packages-run.txt
PACKAGE_LISTS = $(RUN_PACKAGE_LISTS) tools/debian-packages.txt
ifneq ($(WINDOWS),0)
PACKAGE_LISTS += $(wildcard tools/debian-packages-windows.txt)
endif

setup:
	@tools/setup.sh $(PACKAGE_LISTS)

setup-run:
	@tools/setup.sh $(RUN_PACKAGE_LISTS)

build: setup
	cmake --preset release $(CMAKE_FLAGS)
	cmake --build --preset release -j $(JOBS)

# Only the two programs, optimised; no tests or benchmarks.
run: setup-run
	cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DQUILLORA_BUILD_BENCH=OFF -DQUILLORA_BUILD_PYTHON=OFF $(CMAKE_FLAGS)
	cmake --build build/run -j $(JOBS) --target quillora quillora-restyle
	@tools/run.sh build/run

# The Windows suites spend most of their time waiting on Wine and their one display: they run
# beside the native ones, their output kept in build/test-windows.log and shown when both end.
test: setup
ifneq ($(WINDOWS),0)
	@mkdir -p build; windows=; \
	if [ -f tools/test-windows.sh ]; then \
	  echo "Windows suites running beside the native ones; output in build/test-windows.log"; \
	  tools/test-windows.sh >build/test-windows.log 2>&1 & windows=$$!; \
	fi; \
	native=0; $(MAKE) --no-print-directory test-native || native=$$?; \
	windows_status=0; \
	if [ -n "$$windows" ]; then \
	  wait $$windows || windows_status=$$?; \
	  echo "=== Windows suites (build/test-windows.log)"; cat build/test-windows.log; \
	  [ $$windows_status = 0 ] || echo "The Windows suites failed (exit $$windows_status)." >&2; \
	fi; \
	[ $$native = 0 ] || echo "The native suites failed." >&2; \
	[ $$native = 0 ] && [ $$windows_status = 0 ]
else
test: test-native
endif

test-native:
	cmake --preset asan $(CMAKE_FLAGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-windows: setup
	tools/test-windows.sh

# The daily loop: the native suites on the Debug build; no sanitizers, no Windows, and not the
# checks of the built Debian packages (make test and make package run those).
check:
	cmake --preset dev $(CMAKE_FLAGS)
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS) -E '^quillora_package_'

# The scripts: shellcheck over the shell, flake8 (.flake8) over the Python.
lint:
	git ls-files 'tools/*.sh' 'tests/*.sh' .ci/run | xargs shellcheck -x -P SCRIPTDIR
	git ls-files 'tools/*.py' 'tests/*.py' 'text/*.py' 'styles/*.py' 'python/*.py' 'tests/python/*.py' \
	  | xargs flake8

# clang-tidy (.clang-tidy) over the product folders, from the Debug build's compile commands.
TIDY_FOLDERS = cpu|text|engine|alphabets|styles|ui|cli|capi|python
tidy:
	cmake --preset dev $(CMAKE_FLAGS)
	cmake --build --preset dev -j $(JOBS)
	run-clang-tidy-14 -p build/dev -j $(JOBS) -quiet '$(CURDIR)/($(TIDY_FOLDERS))/'

bench: build
	tools/bench.sh build/release

fuzz: setup
	cmake --preset fuzz $(CMAKE_FLAGS)
	cmake --build --preset fuzz -j $(JOBS)
	tools/fuzz.sh build/fuzz $(or $(FUZZ_SECONDS),30)

fuzz-ci: FUZZ_SECONDS = 60
fuzz-ci: fuzz

screenshot: build
	tools/screenshot.sh build/release

package: setup
	@tools/package.sh

windows: setup
	tools/build-windows.sh

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

format-check:
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
