// The switches of the test build of vemro (vemro_test_build), which the
// crash and race tests run in place of the product: read from the
// environment once the drive map is set up. The product has none of them.
//
//   VEMRO_TEST_KILL_AT=n        the process kills itself (SIGKILL) just before
//                               its n-th file operation
//   VEMRO_TEST_FAIL_AT=n        the n-th file operation fails
//   VEMRO_TEST_NO_LINKS=1       no drive has hard links (kept files are copies)
//   VEMRO_TEST_RENAME_DELAY_MS=n every rename and link waits n ms first
#pragma once

void apply_test_build_switches();
