# Melodeck - the commands a newcomer needs:
#   make run     install what is missing, build, start the player on the bundled skins and demo songs
#   make test    install what is missing, build every configuration, run every test tier
#   make check   the fast loop: build the native configuration and run its tier only
#   make bench   speed and memory benchmarks beside the reference tools
#   make fuzz    run every fuzz target for FUZZ_SECONDS (default 60) each
#   make dist    write dist/Melodeck-win64.zip and dist/Melodeck-win32.zip (setup.exe beside Data\) and check them
#   make clean   remove build/ and dist/

FUZZ_SECONDS ?= 60
BUILD_CONFIGS := native native32 win64 win32 fuzz

# Compiles go through ccache: a second clone on the same machine (or a second
# configuration of the same sources) reuses what was compiled. Paths are taken
# relative to the checkout, so another clone hits the same entries.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
LAUNCHER := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: all deps test check run bench fuzz dist clean $(addprefix build-,$(BUILD_CONFIGS) bench)

all: build-native build-win64

deps:
	@tools/install-deps

$(addprefix build-,$(BUILD_CONFIGS) bench): build-%: deps
	@[ -f build/$*/build.ninja ] || cmake --preset $* $(LAUNCHER) >/dev/null
	@echo "=== building $*"
	@cmake --build build/$* > build/$*.log 2>&1 || { grep -E -B3 -A12 'error|FAILED' build/$*.log | head -80; echo "build of $* failed (log: build/$*.log)"; exit 1; }

test: deps $(addprefix build-,$(BUILD_CONFIGS))
	@tools/run-tests

check: deps build-native
	@tools/run-tests native

run: deps build-win64
	@tools/run-player

bench: deps build-bench build-win64
	@tools/install-deps tools/packages-bench.txt
	@tools/run-benchmarks build/bench

fuzz: deps build-fuzz
	@tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

dist: deps build-win64 build-win32
	@tools/make-dist dist win64 win32

clean:
	rm -rf build dist
