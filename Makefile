# Thin front for CMake + Ninja.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all test demo bench bench-menu-idle fuzz clean configure screenshots

all: configure
	cmake --build $(BUILD) --target vemro

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

test: configure
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: configure
	cmake --build $(BUILD) --target vemro demo_tree
	bash demo/run.sh $(CURDIR)/$(BUILD)/vemro $(CURDIR)/$(BUILD)/demo $(ARGS)

bench: configure bench-menu-idle
	cmake --build $(BUILD) --target vemro_bench
	$(BUILD)/vemro_bench

# CPU cost of an idle menu, measured on the demo in a real terminal.
bench-menu-idle: configure
	cmake --build $(BUILD) --target vemro demo_tree
	bash bench/menu_idle.sh $(BUILD)/vemro $(BUILD)/demo

# The README's pictures from real runs on the demo (docs/screenshots/).
screenshots: configure
	cmake --build $(BUILD) --target vemro
	bash docs/screenshots/make_screenshots.sh $(BUILD)/vemro $(CURDIR)

fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
