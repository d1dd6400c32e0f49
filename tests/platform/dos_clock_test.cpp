/*
 * Checks the conversions between calendar dates, local milliseconds and packed DOS words, and the
 * clock that programs read and set. The conversion and packing tests need no machine; the others
 * build an InProcessMachine, whose clock moves on with delay_ms and whose date is shifted by
 * dos_set_date through an offset. Keys scripted to arrive during a delay show that waiting and
 * input stay independent.
 */
#include <gtest/gtest.h>

#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "support/test_machine.h"

TEST(DosClock, DatesRoundTripWithTheirWeekday) {
    const DosDateTime cases[] = {
        {1970, 1, 1, 4, 0, 0, 0, 0},      {1969, 12, 31, 3, 23, 59, 59, 99}, {1980, 1, 1, 2, 0, 0, 0, 0},
        {1992, 12, 5, 6, 6, 8, 3, 9},     {2000, 2, 29, 2, 12, 0, 0, 0},     {2024, 3, 1, 5, 0, 0, 1, 0},
        {2099, 12, 31, 4, 23, 59, 58, 0}, {1900, 3, 1, 4, 1, 2, 3, 4},
    };
    for (const DosDateTime& when : cases) {
        // 1969-12-31 23:59:59.99 lies at -10 ms, so the way back must round down, not toward zero,
        // to land on the previous day.
        DosDateTime back = date_time_from_local_ms(local_ms_from_date_time(when));
        EXPECT_EQ(back.year, when.year);
        EXPECT_EQ(back.month, when.month);
        EXPECT_EQ(back.day, when.day);
        EXPECT_EQ(back.weekday, when.weekday) << when.year << "-" << when.month << "-" << when.day;
        EXPECT_EQ(back.hour, when.hour);
        EXPECT_EQ(back.minute, when.minute);
        EXPECT_EQ(back.second, when.second);
        EXPECT_EQ(back.hundredths, when.hundredths);
    }
    EXPECT_EQ(local_ms_from_date_time({1970, 1, 2, 5, 0, 0, 1, 0}), 86'401'000);
}

TEST(DosClock, SettingTheDateKeepsTheTimeOfDayAndTheClockRunning) {
    InProcessMachine m(25, {1992, 12, 31, 4, 23, 59, 0, 0});
    ASSERT_TRUE(dos_set_date(1993, 3, 1));
    DosDateTime now = dos_now();
    EXPECT_EQ(now.year, 1993);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.weekday, 1);
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 59);

    // 23:59:00 plus 61 s gives 00:00:01, which must carry the newly set date from March 1 to March
    // 2.
    delay_ms(61'000);  // past midnight of the date that was set
    now = dos_now();
    EXPECT_EQ(now.day, 2);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 1);

    ASSERT_TRUE(dos_set_date(1993, 1, 1));
    EXPECT_EQ(dos_now().day, 1);
    EXPECT_EQ(dos_now().second, 1);
}

TEST(DosClock, ImpossibleDatesAreRefusedAndChangeNothing) {
    InProcessMachine m;
    const struct {
        int year, month, day;
        bool ok;
    } cases[] = {
        {1992, 2, 29, true},  {1993, 2, 29, false}, {2000, 2, 29, true},  {2100, 1, 1, false}, {1979, 12, 31, false},
        {1993, 13, 1, false}, {1993, 0, 1, false},  {1993, 4, 31, false}, {1993, 4, 0, false},
    };
    for (const auto& c : cases) {
        // Taken afresh for each case, since an accepted date may move the offset; a refused one
        // must leave it as it was just before the call.
        std::int64_t offset = machine.date_offset_ms;
        EXPECT_EQ(dos_set_date(c.year, c.month, c.day), c.ok) << c.year << "-" << c.month << "-" << c.day;
        if (!c.ok) {
            EXPECT_EQ(machine.date_offset_ms, offset);
        }
    }
}

TEST(DosClock, PackedDateAndTime) {
    const DosDateTime when{1992, 12, 5, 6, 6, 8, 3, 9};
    // Years count from 1980 and seconds are halved, so 3 s packs as 1 and 59 s as 29.
    EXPECT_EQ(pack_dos_date(when), (12 << 9) | (12 << 5) | 5);
    EXPECT_EQ(pack_dos_time(when), (6 << 11) | (8 << 5) | 1);
    EXPECT_EQ(pack_dos_date({1980, 1, 1, 2, 0, 0, 0, 0}), 0x21);
    EXPECT_EQ(pack_dos_time({2099, 12, 31, 4, 23, 59, 59, 0}), (23 << 11) | (59 << 5) | 29);
}

TEST(Delay, WaitsInClockTimeAndLeavesArrivingKeysQueued) {
    InProcessMachine m;
    const std::int64_t start = local_ms_from_date_time(dos_now());
    // The key arrives 50 ms into a 200 ms delay, which must neither end early nor consume it.
    m.keys({wait_ms(50), press('a')});
    delay_ms(200);
    EXPECT_EQ(local_ms_from_date_time(dos_now()) - start, 200);
    EXPECT_EQ(machine.key_count, 1);
    EXPECT_EQ(read_key() & 0xFF, 'a');
}

TEST(Delay, WaitsTheFullTimeWhileKeysAreQueued) {
    InProcessMachine m;
    const std::int64_t start = local_ms_from_date_time(dos_now());
    m.keys({press('a'), wait_ms(10), press('b')});
    // key_waiting only looks at the key: the same 'a' still comes first from read_key after the
    // delay.
    EXPECT_EQ(key_waiting() & 0xFF, 'a');
    delay_ms(70);
    EXPECT_EQ(local_ms_from_date_time(dos_now()) - start, 70);
    EXPECT_EQ(read_key() & 0xFF, 'a');
    EXPECT_EQ(read_key() & 0xFF, 'b');
}
