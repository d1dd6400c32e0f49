// The test binary's main: a scenario child when started as one, else gtest.
#include <gtest/gtest.h>

#include "support/test_machine.h"

int main(int argc, char** argv) {
    run_scenario_child_if_requested(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
