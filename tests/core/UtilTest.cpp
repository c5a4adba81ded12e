/*
 * Tests the other helpers of core/Util.h in sections: the LcgRandom sequence, integer and Real48
 * conversions, picture fitting, average colour, string splitting and fields, locale-dependent
 * number and time text, double-click timing, progress display, help topics and URL encoding,
 * length-prefixed stream output and the byte scrambler. Tests that change shared state put it
 * back: LocaleTest restores the default locale, DoubleClickTest the click interval, and
 * ProgressTest begins from a known last percentage. Window and desktop effects are checked through
 * RecordingMainWindow and UrlCatcher, whose recorded calls and opened URLs the tests compare.
 */
#include "core/Util.h"
#include "common/UrlCatcher.h"

#include "common/RecordingMainWindow.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QLocale>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// ---------------------------------------------------------------------------
// Random generator

TEST(LcgRandom, SequenceFromZeroSeedIsFixed)
{
    struct Draw {
        int32_t n;
        int32_t result;
        uint32_t seedAfter;
    };
    // Reference values worked out independently of this code.
    const std::vector<Draw> draws = {
        {10, 0, 1u},
        {100, 3, 134775814u},
        {1000, 861, 3698175007u},
        {0, 0, 870078620u},
        {7, 1, 1172187917u},
        {2147483647, 1442366880, 2884733762u},
        {-10, -14, 1368768587u},
        {1, 0, 694906232u},
    };
    // From seed 0 the first step gives 1, the second 1 * 134775813 + 1 = 134775814, and 134775814
    // * 100 >> 32 is 3; each later entry continues from the seed the one before left.
    RandSeed = 0;
    for (const Draw& d : draws) {
        EXPECT_EQ(LcgRandom(d.n), d.result) << "n=" << d.n;
        EXPECT_EQ(RandSeed, d.seedAfter) << "n=" << d.n;
    }
}

// For n below -2^30 the correction e + n leaves the 32-bit range and wraps.
TEST(LcgRandom, LargeNegativeRangeWraps)
{
    RandSeed = 0xF0000000u;
    EXPECT_EQ(LcgRandom(INT32_MIN), 671088639);
    EXPECT_EQ(RandSeed, 2952790017u);
    EXPECT_EQ(LcgRandom(INT32_MIN), 1140571645);
    EXPECT_EQ(LcgRandom(-1500000000), -1572822701);
}

// ---------------------------------------------------------------------------
// Numbers

TEST(Numbers, RoundUpUsesOnlyTheLow16Bits)
{
    const struct {
        int32_t n, up8, up16;
    } cases[] = {{0, 0, 0},    {1, 8, 16},          {8, 8, 16},        {9, 16, 16},
                 {17, 24, 32}, {70000, 4464, 4464}, {-1, 65536, 65536}};
    // Only the low 16 bits are rounded: 70000 becomes 4464 (70000 - 65536), already a multiple of
    // 16, and -1 becomes 65535, which rounds up to 65536; 8 stays 8 but goes up to 16.
    for (const auto& c : cases) {
        EXPECT_EQ(RoundUp8(c.n), c.up8) << c.n;
        EXPECT_EQ(RoundUp16(c.n), c.up16) << c.n;
    }
}

TEST(Numbers, DoubleToReal48KnownValues)
{
    const struct {
        double value;
        TReal48 bytes;
    } cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0}},
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {1.5, {0x81, 0, 0, 0, 0, 0x40}},
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
        {-1234.5, {0x8B, 0, 0, 0, 0x50, 0x9A}},
        // The lowest mantissa bit the format keeps, and one below it (truncated).
        {1.0 + 0x1p-39, {0x81, 1, 0, 0, 0, 0}},
        {1.0 + 0x1p-40, {0x81, 0, 0, 0, 0, 0}},
        // Too small for the format.
        {1e-40, {0, 0, 0, 0, 0, 0}},
        // Too large: saturated, keeping the sign.
        {1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {-1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // The first byte is the exponent, 0x81 for 1.0, and the last byte holds the sign in its top
    // bit and the top seven fraction bits below it; 100.0 is 1.5625 * 2^6, so 0x81 + 6 = 0x87 and
    // fraction bits 1001 give 0x48. The fraction has 7 + 4 * 8 = 39 bits, which is why 2^-39
    // survives and 2^-40 does not.
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToReal48(c.value), c.bytes) << c.value;
}

TEST(Numbers, ISqrt)
{
    const struct {
        int32_t n, root;
    } cases[] = {{-5, -5},           {0, 0}, {1, 1}, {2, 1}, {15, 3}, {16, 4}, {17, 4}, {2147395599, 46339},
                 {2147483647, 46340}};
    // Negative input comes back unchanged; otherwise the root is rounded down: 46340^2 =
    // 2147395600, so one below it gives 46339, and INT32_MAX gives 46340 since 46341^2 exceeds it.
    for (const auto& c : cases)
        EXPECT_EQ(ISqrt(c.n), c.root) << c.n;
}

TEST(Numbers, ApproxDistanceDoesNotReorderItsArguments)
{
    const struct {
        int32_t a, b, distance;
    } cases[] = {{10, 3, 10}, {10, 4, 11}, {-10, -3, 10}, {3, 10, 8}, {0, 0, 0}};
    // Swapping 10 and 3 turns the result from 10 into 8, so the order of the arguments matters;
    // signs do not, as -10, -3 gives the same 10 as 10, 3.
    for (const auto& c : cases)
        EXPECT_EQ(ApproxDistance(c.a, c.b), c.distance) << c.a << "," << c.b;
}

TEST(Numbers, ColorsCloseComparesEachOfTheThreeLowBytes)
{
    // Each of the three low bytes may differ by at most the tolerance: 0x30 against 0x33 or 0x2D,
    // and 0x13 against 0x10, differ by 3 and fail with tolerance 2.
    EXPECT_TRUE(ColorsClose(0x102030, 0x122232, 2));
    EXPECT_FALSE(ColorsClose(0x102030, 0x102033, 2));
    EXPECT_FALSE(ColorsClose(0x132030, 0x102030, 2));
    EXPECT_FALSE(ColorsClose(0x102030, 0x10202D, 2));
    EXPECT_TRUE(ColorsClose(0xFF102030, 0x00102030, 0)); // the top byte is no colour
}

// ---------------------------------------------------------------------------
// Fitting

TEST(Fitting, FitSize)
{
    const struct {
        int32_t pw, ph, bw, bh;
        bool stretch;
        TPoint size;
    } cases[] = {
        {400, 300, 200, 200, false, {200, 150}},
        {400, 300, 200, 200, true, {200, 200}},
        {300, 400, 200, 200, false, {150, 200}},
        {0, -3, 200, 100, false, {100, 100}}, // sizes below 1 count as 1
        // The height is compared modulo 65536: 65537 passes as 1 and wraps to 1.
        {1, 65537, 1, 10, false, {1, 1}},
        {1, 70000, 100, 200, false, {0, 200}},
    };
    // 400 x 300 into 200 x 200 keeps its shape at half size, 200 x 150, unless stretched; with
    // 70000 read as 4464 the height limits the fit, and a width of 200 / 4464 truncates to 0.
    for (const auto& c : cases)
        EXPECT_EQ(FitSize(c.pw, c.ph, c.bw, c.bh, c.stretch), c.size) << c.pw << "x" << c.ph;
}

TEST(Fitting, FitRectCenteredFillsNarrowMargins)
{
    const struct {
        int32_t pw, ph, bw, bh, percent;
        TRect rect;
    } cases[] = {
        {400, 300, 200, 200, 10, {0, 25, 200, 175}},
        {400, 300, 200, 200, 30, {0, 0, 200, 200}},
        {300, 400, 200, 200, 10, {25, 0, 175, 200}},
        {100, 100, 300, 200, 0, {50, 0, 250, 200}},
    };
    // The rect is left, top, right, bottom: 400 x 300 fits as 200 x 150 with 25 above and below,
    // 12.5 % of the box, which a 10 % limit keeps and a 30 % limit fills; with percent 0 the 200 x
    // 200 square is centred in 300 x 200.
    for (const auto& c : cases)
        EXPECT_EQ(FitRectCentered(c.pw, c.ph, c.bw, c.bh, c.percent), c.rect)
            << c.pw << "x" << c.ph << " " << c.percent;
}

// ---------------------------------------------------------------------------
// Average colour

namespace {
QImage filledPicture(int width, int height, QRgb color)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}
} // namespace

TEST(AverageColor, SamplesEveryTenthPixelOfTheChosenRows)
{
    // Rows 0..9 red, rows 10..19 blue; only (0,0), (10,0), (0,10), (10,10) are sampled.
    QImage picture = filledPicture(20, 20, qRgb(200, 0, 0));
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 100));
    picture.setPixel(5, 5, qRgb(0, 255, 0)); // never sampled

    // Red 200 and blue 100 average over the four samples to red 100 and blue 50, red being the low
    // byte; a third argument of 10 leaves out the blue rows, giving pure red, while 0 and 1000
    // take every sampled row, and true returns 0xFFFFFF minus the average.
    EXPECT_EQ(AverageColor(picture, false, 0), 100u + 50u * 65536u);
    EXPECT_EQ(AverageColor(picture, false, 10), 200u);
    EXPECT_EQ(AverageColor(picture, false, 1000), 100u + 50u * 65536u);
    EXPECT_EQ(AverageColor(picture, true, 10), 0xFFFFFFu - 200u);
}

// Each channel's sum is divided by the count, dropping the remainder.
TEST(AverageColor, ChannelAveragesAreTruncated)
{
    // Samples at x = 0, 10, 20 of one row: red 255, 0, 0 (85), green 0, 0, 2
    // (0.67), blue 255, 254, 0 (169.67).
    QImage picture = filledPicture(21, 1, qRgb(0, 0, 0));
    picture.setPixel(0, 0, qRgb(255, 0, 255));
    picture.setPixel(10, 0, qRgb(0, 0, 254));
    picture.setPixel(20, 0, qRgb(0, 2, 0));
    // Red sums to 255 and blue to 255 + 254 + 0 = 509; divided by 3 these give 85 and 169.
    EXPECT_EQ(AverageColor(picture, false, 0), 85u + 0u * 256u + 169u * 65536u);
    EXPECT_EQ(AverageColor(picture, true, 0), 0xFFFFFFu - (85u + 169u * 65536u));
}

TEST(AverageColor, EmptyPictureGivesBlack)
{
    // A null image yields 0, black.
    EXPECT_EQ(AverageColor(QImage(), false, 0), 0u);
}

TEST(AverageColor, PalettisedPictureIsRead)
{
    QImage picture(30, 30, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(10, 20, 30)});
    picture.fill(0);
    // Indexed pixels are looked up in the colour table, so one entry used everywhere averages to
    // exactly its colour.
    EXPECT_EQ(AverageColor(picture, false, 0), 10u + 20u * 256u + 30u * 65536u);
}

// 2560 x 2560 gives exactly 65536 samples and 3000 x 3000 gives 90000: a
// 16-bit counter would wrap to 0 (division by zero) or to a wrong count.
TEST(AverageColor, LargePicturesAreCountedInFull)
{
    const uint32_t expected = 90u + 160u * 256u + 250u * 65536u;
    for (const int side : {2560, 3000})
        EXPECT_EQ(AverageColor(filledPicture(side, side, qRgb(90, 160, 250)), false, 0), expected) << side;
}

// ---------------------------------------------------------------------------
// Strings

TEST(Strings, SplitString)
{
    const struct {
        QString text, delimiter;
        QStringList pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}},           {"a", ",", {"a"}},    {"", ",", {}},
        {",", ",", {"", ""}},          {"x&&y&&", "&&", {"x", "y", ""}}, {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        // The list starts with "left over" to show SplitString replaces its contents; empty text
        // gives no pieces while "," gives two empty ones, a trailing delimiter gives a final empty
        // piece and an empty delimiter leaves the text whole.
        QStringList list{"left over"};
        SplitString(c.text, c.delimiter, list);
        EXPECT_EQ(list, c.pieces) << c.text.toStdString();
    }
}

TEST(Strings, DelimitersAndFields)
{
    // Both split at the first delimiter only, and without a delimiter both return the whole text.
    EXPECT_EQ(BeforeDelim(":", "key:value:more"), "key");
    EXPECT_EQ(AfterDelim(":", "key:value:more"), "value:more");
    EXPECT_EQ(BeforeDelim(":", "plain"), "plain");
    EXPECT_EQ(AfterDelim(":", "plain"), "plain");
    // The field that starts with the given name is found among the delimited fields and the rest
    // of it returned; when no field has the name, as with "name:", the first field "x" comes back.
    EXPECT_EQ(FieldValue("user:", "&&", "x&&user:ann&&"), "ann");
    EXPECT_EQ(FieldValue("name:", "&&", "x&&user:ann&&"), "x");
    EXPECT_EQ(FieldValue("Pass:", ",", "User:a,Name:b,Email:c,Pass:secret"), "secret");
}

TEST(Strings, ParentFolderNameAndVersionNumber)
{
    // The result is the last folder name with its slash, or "/" without a folder; VersionNumber
    // drops a leading v of either case and lowercases, so "None" gives "none".
    EXPECT_EQ(ParentFolderName("/a/b/c.jsm"), "b/");
    EXPECT_EQ(ParentFolderName("/c.jsm"), "/");
    EXPECT_EQ(ParentFolderName("c.jsm"), "/");
    EXPECT_EQ(VersionNumber("v7.41"), "7.41");
    EXPECT_EQ(VersionNumber("V12.5"), "12.5");
    EXPECT_EQ(VersionNumber("None"), "none");
}

// ---------------------------------------------------------------------------
// Locale-dependent conversions: every test sets the locale it expects.

class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(saved); }
    // Built from the default locale when the fixture is created, before the test changes it, so
    // TearDown restores it even after a failed assertion.
    const QLocale saved;
};

TEST_F(LocaleTest, StrToFloatDotReadsADotInEveryLocale)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        // German writes decimal commas, yet the dot is read; malformed text such as "1.2.3" throws
        // EConvertError instead of giving a prefix.
        EXPECT_DOUBLE_EQ(StrToFloatDot("1.5"), 1.5) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(StrToFloatDot("-0.25"), -0.25);
        EXPECT_DOUBLE_EQ(StrToFloatDot("42"), 42.0);
        EXPECT_THROW(StrToFloatDot("abc"), EConvertError);
        EXPECT_THROW(StrToFloatDot(""), EConvertError);
        EXPECT_THROW(StrToFloatDot("1.2.3"), EConvertError);
    }
    QLocale::setDefault(QLocale::c());
    // A comma is no decimal mark for this function, not even where the locale would allow none
    // other.
    EXPECT_THROW(StrToFloatDot("1,5"), EConvertError);
}

TEST_F(LocaleTest, FormatHMSUsesTheLocaleTimeSeparator)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatHMS(3725), "01:02:05");
    EXPECT_EQ(FormatHMS(0), "00:00:00");
    // Hours do not wrap at 24 and grow past two digits: 360000 seconds is 100 hours.
    EXPECT_EQ(FormatHMS(360000), "100:00:00");
    const struct {
        const char* locale;
        const char* text; // 3725 seconds
    } cases[] = {
        {"fi_FI", "01.02.05"}, // "H.mm"
        // Quoted text in the format is no separator: Canadian French writes
        // "HH 'h' mm", where the separator before the quote is the blank; Low
        // German quotes a prefix, "'Kl'. H.mm", before its hours.
        {"fr_CA", "01 02 05"},
        {"nds_DE", "01.02.05"},
        {"bg_BG", "01:02:05"}, // "H:mm 'ч'."
    };
    for (const auto& c : cases) {
        // A locale built from its name brings its own time format, from which FormatHMS takes the
        // separator.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(FormatHMS(3725).toStdString(), c.text) << c.locale;
        EXPECT_EQ(ParseHMS(FormatHMS(3725)), 3725) << c.locale << ": one character between the fields";
    }
}

TEST(Time, ParseHMS)
{
    const struct {
        QString text;
        int32_t seconds;
    } cases[] = {
        {"01:75:__", 7140}, {"12:30:45", 45045}, {"__:__:__", 0}, {"00:00:99", 59},
        {"ab:cd:ef", 0},    {"01", 3600},        {"", 0},
    };
    // Fields above 59 are cut to 59, so "01:75:__" is 3600 + 59 * 60 = 7140 and "00:00:99" is 59;
    // underscores and letters count as 0, 12:30:45 is 45045, and "01" alone still counts 3600.
    for (const auto& c : cases)
        EXPECT_EQ(ParseHMS(c.text), c.seconds) << c.text.toStdString();
}

TEST(Time, FixMaskedTimeRightAlignsSingleDigits)
{
    // A digit followed by an underscore gets a leading zero; an all-blank field "__" only has its
    // first underscore made 0.
    EXPECT_EQ(FixMaskedTime("1_:2_:3_"), "01:02:03");
    EXPECT_EQ(FixMaskedTime("12:3_:45"), "12:03:45");
    EXPECT_EQ(FixMaskedTime("12:34:__"), "12:34:0_");
    EXPECT_EQ(FixMaskedTime("1_"), "01"); // short texts are not read past their end
}

// ---------------------------------------------------------------------------
// Double click

class DoubleClickTest : public ::testing::Test {
protected:
    // Zero selects the default interval, and resetting it after each test keeps a changed interval
    // from reaching other tests.
    void SetUp() override { DoubleClickInterval = 0; }
    void TearDown() override { DoubleClickInterval = 0; }
};

TEST_F(DoubleClickTest, SecondClickWithinTheIntervalCounts)
{
    IsDoubleClickAt(1'000'000);
    EXPECT_TRUE(IsDoubleClickAt(1'000'400));
    // The default is 500 ms, and the gap must be strictly below it.
    EXPECT_FALSE(IsDoubleClickAt(1'000'900)); // exactly 500 later
    // A click that was no double click still starts a new interval: this one is 499 ms after
    // 1'000'900.
    EXPECT_TRUE(IsDoubleClickAt(1'001'399));
}

TEST_F(DoubleClickTest, IntervalOutside250To5000MeansDefault)
{
    const struct {
        uint32_t interval, gap;
        bool doubleClick;
    } cases[] = {
        {1000, 800, true}, {1000, 1000, false}, {100, 300, true}, {100, 600, false},
        {6000, 499, true}, {6000, 600, false},  {250, 249, true}, {5000, 4999, true},
    };
    for (const auto& c : cases) {
        DoubleClickInterval = c.interval;
        IsDoubleClickAt(50'000);
        // Intervals from 250 to 5000 are used as set; 100 and 6000 fall outside and act as the 500
        // ms default.
        EXPECT_EQ(IsDoubleClickAt(50'000 + c.gap), c.doubleClick) << c.interval << " " << c.gap;
    }
}

// The 32-bit tick wraps after 49.7 days: the difference of two ticks stays
// right, where comparing interval + last > now would report a double click.
TEST_F(DoubleClickTest, ClockWrapGivesNoFalseDoubleClick)
{
    IsDoubleClickAt(0xFFFF'FF00u);
    // In 32-bit arithmetic 0x10 - 0xFFFFFF00 is 0x110 = 272 ms; the second pair is 0x100100 =
    // 1048832 ms apart.
    EXPECT_TRUE(IsDoubleClickAt(0x0000'0010u)); // 272 ms later, across the wrap
    IsDoubleClickAt(0xFFFF'FF00u);
    EXPECT_FALSE(IsDoubleClickAt(0x0010'0000u)); // about 17 minutes later
}

TEST_F(DoubleClickTest, ReadsTheClock)
{
    // Two calls in a row on the real clock come well within the default interval.
    IsDoubleClick();
    EXPECT_TRUE(IsDoubleClick());
}

// ---------------------------------------------------------------------------
// Status line and progress

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowProgress(7, 100, QString()); // a known last percentage that no test starts from
        window.calls.clear();
    }
    RecordingMainWindow window;
};

TEST_F(ProgressTest, FullRunShowsCaptionThenEveryFivePercent)
{
    // 41 calls from 0 to 40 of 40 step 2.5 % each; only the multiples of 5 reach the bar, the
    // caption and bar appear at 0 % and the bar hides at 100 %.
    for (int done = 0; done <= 40; ++done)
        ShowProgress(done, 40, "Generating: ");
    QStringList expected{"status Generating: ", "repaintStatus", "progressVisible 1"};
    for (int p = 0; p <= 100; p += 5)
        expected << QStringLiteral("progress %1").arg(p);
    expected << "progressVisible 0";
    EXPECT_EQ(window.calls, expected);
    EXPECT_FALSE(window.progressVisible);
}

TEST_F(ProgressTest, StepsOffTheFivePercentGridLeaveTheBar)
{
    // 33 and 66 are off the 5 % grid and no 0 % call came first, so nothing reaches the window
    // until 100 % shows and hides the bar.
    ShowProgress(1, 3, "Drawing: "); // 33 %
    ShowProgress(2, 3, "Drawing: "); // 66 %
    EXPECT_TRUE(window.calls.isEmpty());
    ShowProgress(3, 3, "Drawing: ");
    EXPECT_EQ(window.calls, QStringList({"progress 100", "progressVisible 0"}));
}

// Work that stops short of 100 % (an early stop, an error) leaves no bar
// behind once its scope ends; an inner scope leaves the bar to the outer one;
// the next work starts its bar afresh at 0 %.
TEST_F(ProgressTest, EveryWayOutOfAScopeHidesTheBar)
{
    const struct {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"stopped at 35 %",
         [] {
             ShowProgress(0, 20, "Solving: ");
             ShowProgress(7, 20, "Solving: ");
         }},
        {"error at 80 %",
         [] {
             ShowProgress(0, 5, "Sorting: ");
             ShowProgress(4, 5, "Sorting: ");
             throw std::runtime_error("cannot sort");
         }},
        {"stopped at 0 %", [] { ShowProgress(0, 5, "Rotating: "); }},
    };
    // Each case runs inside an outer and an inner TProgressScope; leaving the inner one must keep
    // the bar, and leaving the outer one, here by an exception, must hide it as the last call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        try {
            const TProgressScope outer;
            {
                const TProgressScope inner;
                c.work();
            }
            EXPECT_TRUE(window.progressVisible) << "an inner scope hid the outer work's bar";
            throw std::runtime_error("the outer work fails too");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(window.progressVisible);
        EXPECT_EQ(window.calls.last(), "progressVisible 0");
    }
    // After work stopped at 0 %, the next one still shows its caption and bar.
    window.calls.clear();
    {
        // After a scope that ended at 0 %, this 0 % must not be dropped as a repeat of the last
        // percentage.
        const TProgressScope scope;
        ShowProgress(0, 5, "Rotating: ");
        EXPECT_TRUE(window.progressVisible);
        EXPECT_EQ(window.statusText, "Rotating: ");
    }
    // A scope whose work showed no bar leaves the window alone.
    window.calls.clear();
    {
        const TProgressScope scope;
    }
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(ProgressTest, RepeatedPercentageAndEmptyTotalAreIgnored)
{
    // A total of zero or below shows nothing, and the same percentage twice is sent once.
    ShowProgress(0, 0, "x");
    ShowProgress(5, -1, "x");
    EXPECT_TRUE(window.calls.isEmpty());
    ShowProgress(10, 100, "x");
    ShowProgress(10, 100, "x");
    EXPECT_EQ(window.calls, QStringList({"progress 10"}));
    // Large counts are multiplied in 64 bits.
    window.calls.clear();
    // 2'000'000'000 * 100 does not fit in 32 bits, so a 32-bit product would not give 100 %.
    ShowProgress(2'000'000'000, 2'000'000'000, "x");
    EXPECT_EQ(window.calls, QStringList({"progress 100", "progressVisible 0"}));
}

TEST(StatusLine, ClearStatusAndUpdateBoardNowGoToTheMainWindow)
{
    RecordingMainWindow window;
    window.statusText = "busy";
    ClearStatus();
    UpdateBoardNow();
    EXPECT_EQ(window.statusText, QString());
    // ClearStatus sets an empty status and UpdateBoardNow forwards one call, in that order.
    EXPECT_EQ(window.calls, QStringList({"status ", "updateBoardNow"}));
}

// ---------------------------------------------------------------------------
// Help and addresses

TEST(Help, TopicNames)
{
    const struct {
        int32_t id;
        QString name;
    } cases[] = {
        {2, "HowToPlay"}, {54, "Version7Changes"}, {100, "index"},   {2100, "Newdlg"}, {9100, "WebSite"},
        {1, "index"},     {-1, "index"},           {99999, "index"},
    };
    // Ids without a topic of their own, such as 1, -1 and 99999, fall back to "index".
    for (const auto& c : cases)
        EXPECT_EQ(HelpTopicName(c.id), c.name) << c.id;
}

TEST(Help, PathEncoding)
{
    // Letters, digits, slashes, dots and hyphens pass through; the other characters here, even "_"
    // and "~", become % and two upper-case hex digits per UTF-8 byte, so é is %C3%A9.
    EXPECT_EQ(EncodeURLPath("/Res/Help/MkDocs/FAQ.html"), "/Res/Help/MkDocs/FAQ.html");
    EXPECT_EQ(EncodeURLPath("/a b/c_d~e"), "/a%20b/c%5Fd%7Ee");
    EXPECT_EQ(EncodeURLPath("\"%<>[]\\^`{|}"), "%22%25%3C%3E%5B%5D%5C%5E%60%7B%7C%7D");
    EXPECT_EQ(EncodeURLPath(QString::fromUtf8("/\xC3\xA9\t")), "/%C3%A9%09");
    // "#" and "?" would otherwise start a fragment or a query and cut the path.
    EXPECT_EQ(EncodeURLPath("/x#1?y"), "/x%231%3Fy");
}

TEST(Help, EncodedPathsOpenTheSameFile)
{
    for (const QString path : {"/tmp/My Games #1/Help?/a_b%20c/\xC3\xA9.html", "/plain/index.html"}) {
        // A file URL built from the encoded path reads back as the exact path, a literal "%20"
        // included, since "%" itself is encoded as %25.
        const QUrl url(QStringLiteral("file://") + EncodeURLPath(path));
        EXPECT_EQ(url.toLocalFile(), path);
    }
}

TEST(Help, ShowHelpTopicOpensTheLocalPage)
{
    UrlCatcher catcher({"file"});
    // Topic 106 opens the FAQ page and an unknown id the index page, both as local files under the
    // program's Help/MkDocs folder.
    ShowHelpTopic(106);
    ShowHelpTopic(12345);
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), ProgramFolder() + "Help/MkDocs/FAQ.html");
    EXPECT_EQ(catcher.opened[1].toLocalFile(), ProgramFolder() + "Help/MkDocs/index.html");
}

TEST(Help, OpenURLWithSchemeJoinsSchemeAndAddress)
{
    UrlCatcher catcher({"https"});
    // The scheme is put in front of the address unchanged.
    OpenURLWithScheme("www.tessellora.example/news", "https://");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl("https://www.tessellora.example/news"));
}

// ---------------------------------------------------------------------------
// Streams

TEST(Streams, StringsAreLengthPrefixedLittleEndian)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Each string is its UTF-8 byte count as a 32-bit little-endian number followed by those
    // bytes, so é counts 2; a list writes its string count the same way, then each string, and an
    // empty list is just a zero count.
    EXPECT_TRUE(WriteStringToStream(buffer, "abc"));
    EXPECT_TRUE(WriteStringToStream(buffer, QString::fromUtf8("\xC3\xA9")));
    EXPECT_TRUE(WriteStringsToStream(buffer, {"a", ""}));
    EXPECT_TRUE(WriteStringsToStream(buffer, {}));
    const QByteArray expected = QByteArray::fromHex("03000000616263"
                                                    "02000000c3a9"
                                                    "02000000"
                                                    "0100000061"
                                                    "00000000"
                                                    "00000000");
    EXPECT_EQ(buffer.data(), expected);
}

TEST(Streams, WriteFailureIsReported)
{
    QBuffer buffer; // not open
    EXPECT_FALSE(WriteStringToStream(buffer, "abc"));
    EXPECT_FALSE(WriteStringsToStream(buffer, {"a"}));
}

// ---------------------------------------------------------------------------
// Scrambler

TEST(Scrambler, KnownBytes)
{
    // Worked out independently of this code with the key 6A5D, 3C6F, 9E37.
    EXPECT_EQ(ScrambleString("User:ann,Pass:x", true).toHex(), "cb1448bd1b71e6457da9840efd2550");
    EXPECT_EQ(ScrambleString(QByteArray(4, '\0'), true).toHex(), "9e16465d");
}

TEST(Scrambler, RoundTripsEveryByteValue)
{
    std::vector<uint8_t> plain(1000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 37 + i / 256);
    std::vector<uint8_t> coded(plain.size());
    std::vector<uint8_t> back(plain.size());
    ASSERT_TRUE(ScrambleEncode(plain, coded, ScrambleKey));
    EXPECT_NE(coded, plain);
    ASSERT_TRUE(ScrambleDecode(coded, back, ScrambleKey));
    EXPECT_EQ(back, plain);
    // In place works too.
    std::vector<uint8_t> inPlace = plain;
    // Source and destination may be the same vector and give the same bytes as separate buffers,
    // in both directions.
    ASSERT_TRUE(ScrambleEncode(inPlace, inPlace, ScrambleKey));
    EXPECT_EQ(inPlace, coded);
    ASSERT_TRUE(ScrambleDecode(inPlace, inPlace, ScrambleKey));
    EXPECT_EQ(inPlace, plain);
}

TEST(Scrambler, LengthsMustMatch)
{
    std::vector<uint8_t> source(4), dest(3);
    // Buffers of different lengths are refused both ways while two empty ones succeed;
    // ScrambleString with true and then false gives the input back.
    EXPECT_FALSE(ScrambleEncode(source, dest, ScrambleKey));
    EXPECT_FALSE(ScrambleDecode(source, dest, ScrambleKey));
    EXPECT_TRUE(ScrambleEncode({}, {}, ScrambleKey));
    EXPECT_EQ(ScrambleString(QByteArray(), true), QByteArray());
    EXPECT_EQ(ScrambleString(ScrambleString("identity", true), false), QByteArray("identity"));
}
