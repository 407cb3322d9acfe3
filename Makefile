# The two commands of the README: `make demo` and `make test`. CMake does the
# work; this file only picks the build folders and the options. Every path is
# quoted in the recipes, so that a checkout or a BUILD_DIR whose name holds a
# blank builds where it should.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# BUILD_DIR as an absolute path, for the tools that are not run from here.
# Not $(abspath): make's functions cut a name at its blanks.
BUILD_ABS = $(if $(filter /%,$(firstword $(BUILD_DIR))),$(BUILD_DIR),$(CURDIR)/$(BUILD_DIR))

.PHONY: all demo test test-portable fuzz bench release release-check debug install uninstall package \
  windows windows-dist windows-test clean

all: release

release:
	cmake -S . -B "$(BUILD_DIR)/release" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF
	cmake --build "$(BUILD_DIR)/release" -j $(JOBS)

debug:
	cmake -S . -B "$(BUILD_DIR)/debug" -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON
	cmake --build "$(BUILD_DIR)/debug" -j $(JOBS)

# Installs the Release build that make built under PREFIX (default
# /usr/local), below DESTDIR when it is set, with the programs stripped; it
# never configures or builds, so `sudo make install` leaves the build tree
# as the user made it. Each place installed to has its own list of what went
# there, which uninstall removes; uninstall refuses a place with no list.
PREFIX ?= /usr/local
DESTDIR ?=

install:
	@cmake/install_place.sh install "$(BUILD_DIR)/release" "$(PREFIX)" "$(DESTDIR)"

uninstall:
	@cmake/install_place.sh uninstall "$(BUILD_DIR)/release" "$(PREFIX)" "$(DESTDIR)"

# The Debian package of the Release build: $(BUILD_DIR)/release/*.deb.
package: release
	cd "$(BUILD_DIR)/release" && cpack -G DEB

# Runs KW_TALLY in a fresh copy of the sample board directory, never in the
# source tree, then shows what it wrote.
demo: release
	rm -rf "$(BUILD_DIR)/demo"
	cp -r examples/bbs "$(BUILD_DIR)/demo"
	cd "$(BUILD_DIR)/demo" && ../release/bin/KW_TALLY
	@# The reports are code-page-865 text; shown here converted for this terminal.
	@for f in KW_UP10.TXT KW_DN10.TXT KW_DNFIL.TXT; do \
	  if [ -f "$(BUILD_DIR)/demo/$$f" ]; then \
	    echo "==== $$f"; \
	    iconv -f CP865 -t UTF-8 "$(BUILD_DIR)/demo/$$f" 2>/dev/null || cat "$(BUILD_DIR)/demo/$$f"; \
	  fi; \
	done
	@echo "The reports are in $(BUILD_DIR)/demo; to view them: cd '$(BUILD_DIR)/demo' && ../release/bin/KW_VIEW"

# ctest counts a skipped test as passed; the summary after the run lists
# each one with its reason. Under CI (CI set) a test whose tool is missing
# fails instead of skipping.
test: debug
	@status=0; rm -f "$(BUILD_DIR)/debug/test-results.xml"; \
	ctest --test-dir "$(BUILD_DIR)/debug" --output-on-failure -j $(JOBS) \
	  --output-junit "$(BUILD_ABS)/debug/test-results.xml" || status=$$?; \
	tests/summarise_skips.sh "$(BUILD_DIR)/debug/test-results.xml"; \
	exit $$status

# The delivered build with warnings as errors: the optimiser's flow analysis
# finds warnings that the Debug build never raises. Its own folder.
release-check:
	cmake -S . -B "$(BUILD_DIR)/release-check" -DCMAKE_BUILD_TYPE=Release -DKW_WERROR=ON -DKW_BUILD_TESTS=OFF
	cmake --build "$(BUILD_DIR)/release-check" -j $(JOBS)

# The same tests with the vector paths (SSE2) left out, as a processor
# without them builds the programs: the plain line-end search and field
# taking must give the same runs. The manual pages and the packaging do not
# depend on them (their tests build the Release programs of their own), so
# make test alone runs those.
test-portable:
	cmake -S . -B "$(BUILD_DIR)/portable" -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=ON -DKW_WERROR=ON -DKW_PORTABLE=ON
	cmake --build "$(BUILD_DIR)/portable" -j $(JOBS)
	ctest --test-dir "$(BUILD_DIR)/portable" --output-on-failure -j $(JOBS) -E '^(ManPages|Packaging)\.'

# The fuzz targets, built with clang in their own folder, each run for
# FUZZ_SECONDS; a failing input is kept in $(BUILD_DIR)/fuzz/artifacts.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = text_reader_fuzzer key_decoder_fuzzer analysis_fuzzer

fuzz:
	cmake -S fuzz -B "$(BUILD_DIR)/fuzz" -DCMAKE_CXX_COMPILER=clang++
	cmake --build "$(BUILD_DIR)/fuzz" -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run.sh "$(BUILD_DIR)/fuzz" $(FUZZ_SECONDS)

# The benchmark: KW_TALLY (Release) against the reading floor and a text-tool
# pipeline on generated boards, which are made once into $(BUILD_DIR)/bench
# (KW_BENCH_DIR elsewhere; make clean removes them with the rest); prints
# its tables. It installs nothing: a missing tool ends it with its name.
bench:
	bench/run.sh "$(BUILD_DIR)/release"

# The Windows port, cross-built with mingw-w64: build/windows/bin/KW_TALLY.EXE
# and KW_VIEW.EXE, static. Only the programs: their unit tests, which need
# GoogleTest's sources, are built by windows-test.
WINDOWS_DIR = $(BUILD_DIR)/windows

windows:
	cmake -S . -B "$(WINDOWS_DIR)" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKW_WERROR=ON -DKW_WINE_PREFIX="$(BUILD_ABS)/windows/wineprefix"
	cmake --build "$(WINDOWS_DIR)" -j $(JOBS) --target KW_TALLY KW_VIEW

# The download for Windows: one zip in $(WINDOWS_DIR) with both programs
# stripped, the licence and a README for Windows, in CR LF.
windows-dist: windows
	cmake --build "$(WINDOWS_DIR)" --target windows_dist

# The Windows build under wine: its unit tests and the check of the zip,
# then the Linux and Windows programs side by side (tests/wine, built with
# the test build).
windows-test: windows-dist debug
	cmake --build "$(WINDOWS_DIR)" -j $(JOBS)
	ctest --test-dir "$(WINDOWS_DIR)" --output-on-failure -j $(JOBS)
	KW_WINDOWS_BIN="$(BUILD_ABS)/windows/bin" KW_WINE_PREFIX="$(BUILD_ABS)/windows/wineprefix" \
	  "$(BUILD_DIR)/debug/bin/wine_tests"

clean:
	rm -rf "$(BUILD_DIR)"
