# The two commands of the README: `make demo` and `make test`. CMake does the
# work; this file only picks the build folders and the options.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo test test-portable fuzz bench release release-check debug install uninstall package windows windows-test clean

all: release

release:
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

debug:
	cmake -S . -B $(BUILD_DIR)/debug -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON
	cmake --build $(BUILD_DIR)/debug -j $(JOBS)

# Installs the Release build under PREFIX (default /usr/local), below DESTDIR
# when it is set, with the programs stripped. uninstall removes every file
# that the last install listed in its manifest, the aliases included, below
# the same DESTDIR.
PREFIX ?= /usr/local
DESTDIR ?=

install: release
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR)/release --prefix "$(PREFIX)" --strip

uninstall:
	@manifest=$(BUILD_DIR)/release/install_manifest.txt; \
	if [ ! -f "$$manifest" ]; then echo "make uninstall: no $$manifest, so nothing is known to be installed"; exit 1; fi; \
	while IFS= read -r file || [ -n "$$file" ]; do \
	  rm -fv -- "$(DESTDIR)$$file"; \
	  case "$$file" in */doc/kelpwood-board-tools/*) docs=$$(dirname "$(DESTDIR)$$file");; esac; \
	done < "$$manifest"; \
	if [ -n "$${docs:-}" ]; then rmdir -v "$$docs" 2>/dev/null || true; fi

# The Debian package of the Release build: $(BUILD_DIR)/release/*.deb.
package: release
	cd $(BUILD_DIR)/release && cpack -G DEB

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

# ctest counts a skipped test as passed; the summary after the run lists
# each one with its reason. Under CI (CI set) a test whose tool is missing
# fails instead of skipping.
test: debug
	@status=0; rm -f $(BUILD_DIR)/debug/test-results.xml; \
	ctest --test-dir $(BUILD_DIR)/debug --output-on-failure -j $(JOBS) \
	  --output-junit $(abspath $(BUILD_DIR))/debug/test-results.xml || status=$$?; \
	tests/summarise_skips.sh $(BUILD_DIR)/debug/test-results.xml; \
	exit $$status

# The delivered build with warnings as errors: the optimiser's flow analysis
# finds warnings that the Debug build never raises. Its own folder.
release-check:
	cmake -S . -B $(BUILD_DIR)/release-check -DCMAKE_BUILD_TYPE=Release -DKW_WERROR=ON -DKW_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR)/release-check -j $(JOBS)

# The same tests with the vector paths (SSE2) left out, as a processor
# without them builds the programs: the plain line-end search and field
# taking must give the same runs. The manual pages and the packaging do not
# depend on them (their tests build the Release programs of their own), so
# make test alone runs those.
test-portable:
	cmake -S . -B $(BUILD_DIR)/portable -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON -DKW_PORTABLE=ON
	cmake --build $(BUILD_DIR)/portable -j $(JOBS)
	ctest --test-dir $(BUILD_DIR)/portable --output-on-failure -j $(JOBS) -E '^(ManPages|Packaging)\.'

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

# The Windows port, cross-built with mingw-w64: build/windows/bin/KW_TALLY.EXE
# and KW_VIEW.EXE, static, with the Windows unit tests beside them.
WINDOWS_DIR = $(BUILD_DIR)/windows

windows:
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKW_WERROR=ON -DKW_WINE_PREFIX=$(abspath $(WINDOWS_DIR))/wineprefix
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The Windows build under wine: its unit tests, then the Linux and Windows
# programs side by side (tests/wine, built with the test build).
windows-test: windows debug
	ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)
	KW_WINDOWS_BIN=$(abspath $(WINDOWS_DIR))/bin KW_WINE_PREFIX=$(abspath $(WINDOWS_DIR))/wineprefix \
	  $(BUILD_DIR)/debug/bin/wine_tests

clean:
	rm -rf $(BUILD_DIR)
