/*
 * Checks the mapping from colour codes to screen attributes, and the reset that puts the global
 * records back to their defaults. The reset test changes some of the records first, because
 * records that already held their defaults would prove nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/colours.h"
#include "control/program_defaults.h"
#include "state/program_state.h"

TEST(ColourAttribute, TableAndOtherCodes) {
    // Codes 40 to 47 give the attribute of the code ten lower plus 512, so 43 gives 14 + 512 =
    // 526. Codes outside both ranges, tried at their edges with 29, 38, 39 and 48, fall back to
    // 15.
    const struct {
        int code, attribute;
    } cases[] = {
        {30, 0},   {31, 4},   {32, 2},   {33, 14},  {34, 1},   {35, 5},   {36, 3},   {37, 15},
        {40, 512}, {41, 516}, {42, 514}, {43, 526}, {44, 513}, {45, 517}, {46, 515}, {47, 527},
        {38, 15},  {39, 15},  {0, 15},   {29, 15},  {48, 15},  {-1, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colour_attribute(static_cast<std::int16_t>(c.code)), c.attribute) << "code " << c.code;
}

TEST(ResetToDefaults, GivesTheDefaultsAndClearsEverySlot) {
    std::strcpy(settings.data_dir, "A:\\DATA\\");
    settings.auto_run_seconds = 99;
    systems.entries[7].selectable = 1;
    std::strcpy(systems.entries[7].run_command, "X\n");
    std::strcpy(systems.entries[7].password, "P\n");
    std::strcpy(systems.entries[7].description, "text\n");
    std::strcpy(paths.mode_definition_path, "A:\\VEMRO_3.DAT");

    reset_to_defaults();

    EXPECT_STREQ(settings.data_dir, "");
    EXPECT_EQ(settings.auto_run_seconds, 15);
    EXPECT_EQ(settings.log_enabled, 0);
    EXPECT_EQ(settings.password_mode, 1);
    EXPECT_EQ(settings.name_required, 1);
    EXPECT_EQ(settings.file_flags, 1);
    EXPECT_EQ(settings.mark_colour, 33);
    // Code and attribute are stored separately and must agree with the table above: 33 goes with
    // 14.
    EXPECT_EQ(settings.mark_attribute, 14);
    EXPECT_EQ(settings.cursor_colour, 43);
    EXPECT_EQ(settings.cursor_attribute, 526);
    EXPECT_EQ(settings.free_space_mode, 0);
    EXPECT_EQ(settings.error_bell, 1);
    EXPECT_EQ(settings.click_frequency, 2000);
    EXPECT_EQ(settings.scheduler_colour, 6);
    EXPECT_EQ(settings.show_all_slots, 1);
    EXPECT_STREQ(run_state.user_name, "\n");
    EXPECT_STREQ(systems.key_labels[8], " KALN ");
    EXPECT_STREQ(systems.key_labels[0], " MODE ");
    EXPECT_STREQ(systems.key_labels[9], " QUIT ");
    for (const SystemEntry& entry : systems.entries) {
        EXPECT_EQ(entry.selectable, 0);
        EXPECT_STREQ(entry.run_command, "");
        EXPECT_STREQ(entry.password, "");
        EXPECT_STREQ(entry.description, "");
        // The default drive follows start_drive and is not a fixed 0.
        EXPECT_EQ(entry.boot_drive, run_state.start_drive);
    }
    // The mode paths outlive a pass.
    EXPECT_STREQ(paths.mode_definition_path, "A:\\VEMRO_3.DAT");
}
