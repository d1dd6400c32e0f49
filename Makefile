# Thin front for CMake + Ninja. `make` needs only the build packages; `make
# test` (and `make bench`) configure the build with the tests and need the
# test packages too. `make demo`, `make test` and `make bench` first check
# the Debian packages they need (tools/ensure-packages.sh): as root it
# installs the missing ones, otherwise it names the command that does.
# `make install` and `make uninstall` never check or install packages.
# Warnings are errors in `make test` (VEMRO_WERROR), not in the other builds.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

.PHONY: all test demo install uninstall bench fuzz clean configure configure-tests packages packages-test install-build screenshots

all: configure
	cmake --build $(BUILD) --target vemro

packages:
	@bash tools/ensure-packages.sh build

packages-test:
	@bash tools/ensure-packages.sh test

configure:
	@test -f $(BUILD)/build.ninja || $(CONFIGURE)

# A build without the tests is turned into one with them.
configure-tests: packages-test
	@grep -qs '^VEMRO_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DVEMRO_TESTS=ON

test: configure-tests
	@grep -qs '^VEMRO_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DVEMRO_WERROR=ON
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: packages
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) --target vemro demo_tree
	@bash demo/run.sh $(CURDIR)/$(BUILD)/vemro $(CURDIR)/$(BUILD)/demo $(ARGS)

# The install prefix is fixed when the build is configured; another PREFIX
# configures it again.
install-build: configure
	@grep -qsx 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt || $(CONFIGURE)
	cmake --build $(BUILD) --target vemro demo_tree

install: install-build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# Removes from DESTDIR and PREFIX every file that an install puts there.
uninstall: install-build
	bash tools/uninstall.sh $(BUILD) "$(DESTDIR)" $(PREFIX)

# Every performance figure as a ratio against its floor, measured side by
# side in one run (bench/ratios.py; BENCH_ARGS=--quick for a short run).
bench: configure-tests
	cmake --build $(BUILD) --target vemro vemro_bench bare_screen switch_floor demo_tree
	python3 bench/ratios.py $(BUILD)/vemro $(BUILD)/bare_screen $(BUILD)/vemro_bench $(BUILD)/demo $(BUILD)/switch_floor $(BENCH_ARGS)

# The README's pictures from real runs on the demo (docs/screenshots/).
screenshots: configure
	cmake --build $(BUILD) --target vemro
	bash docs/screenshots/make_screenshots.sh $(BUILD)/vemro $(CURDIR)

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
