# The two commands of the README: `make demo` and `make test`. CMake does the
# work; this file only picks the build folders and the options.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo test test-portable fuzz bench release debug clean

all: release

release:
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

debug:
	cmake -S . -B $(BUILD_DIR)/debug -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON
	cmake --build $(BUILD_DIR)/debug -j $(JOBS)

# Runs KW_TALLY in a fresh copy of the sample board directory, never in the
# source tree, then shows what it wrote.
demo: release
	rm -rf $(BUILD_DIR)/demo
	cp -r examples/bbs $(BUILD_DIR)/demo
	cd $(BUILD_DIR)/demo && ../release/bin/KW_TALLY
	@# The reports are code-page-865 text; shown here converted for this terminal.
	@for f in KW_UP10.TXT KW_DN10.TXT KW_DNFIL.TXT; do \
	  if [ -f $(BUILD_DIR)/demo/$$f ]; then \
	    echo "==== $$f"; \
	    iconv -f CP865 -t UTF-8 $(BUILD_DIR)/demo/$$f 2>/dev/null || cat $(BUILD_DIR)/demo/$$f; \
	  fi; \
	done
	@echo "The reports are in $(BUILD_DIR)/demo; to view them: cd $(BUILD_DIR)/demo && ../release/bin/KW_VIEW"

test: debug
	ctest --test-dir $(BUILD_DIR)/debug --output-on-failure -j $(JOBS)

# The same tests with the vector paths (SSE2) left out, as a processor
# without them builds the programs: the plain line-end search and field
# taking must give the same runs.
test-portable:
	cmake -S . -B $(BUILD_DIR)/portable -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON -DKW_PORTABLE=ON
	cmake --build $(BUILD_DIR)/portable -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)/portable --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang in their own folder, each run for
# FUZZ_SECONDS; a failing input is kept in $(BUILD_DIR)/fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = text_reader_fuzzer key_decoder_fuzzer analysis_fuzzer

fuzz:
	cmake -S fuzz -B $(BUILD_DIR)/fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_DIR)/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run.sh $(BUILD_DIR)/fuzz $(FUZZ_SECONDS)

# The benchmark: KW_TALLY (Release) against the reading floor and a text-tool
# pipeline on generated boards, which are made once into KW_BENCH_DIR
# (default /tmp/kw-bench, outside the source tree); prints its two tables.
bench:
	bench/run.sh $(BUILD_DIR)/release

clean:
	rm -rf $(BUILD_DIR)
