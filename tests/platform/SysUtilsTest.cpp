/*
 * Tests the core helpers for rounding, number parsing and formatting, path handling, atomic file
 * writes, content digests and folding full-width forms to ASCII. Each test feeds fixed inputs and
 * compares exact outputs, so the expected strings pin down the formatting rules to the character.
 * The file tests use testing_support::TempDir as a scratch folder and ReadBytes to see the result
 * on disk. They count folder entries to show that temporary files are removed.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// Exact halves go to the even neighbour in both signs; anything above a half, such as 2.5000001,
// rounds up as usual.
TEST(SysUtils, RoundingIsHalfToEven)
{
    EXPECT_EQ(RoundHalfEven(0.5L), 0);
    EXPECT_EQ(RoundHalfEven(1.5L), 2);
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(-0.5L), 0);
    EXPECT_EQ(RoundHalfEven(-1.5L), -2);
    EXPECT_EQ(RoundHalfEven(2.5000001L), 3);
}

TEST(SysUtils, IntegersInDecimalAndHex)
{
    // Surrounding spaces are allowed, and both $ and 0x mark hexadecimal.
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x1f"), 31);
    // Hex values fill 32 bits and wrap into the signed range, so $FFFFFFFF is -1.
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt("0xFF000008"), static_cast<int>(0xFF000008u));
    // StrToIntDef gives the default for trailing junk, for an empty string, and for a decimal one
    // past the largest int.
    EXPECT_EQ(StrToIntDef("12a", 5), 5);
    EXPECT_EQ(StrToIntDef("", 5), 5);
    EXPECT_EQ(StrToIntDef("2147483648", 5), 5);
    // StrToInt throws EConvertError where StrToIntDef would give its default.
    EXPECT_THROW(StrToInt("1.5"), EConvertError);
}

TEST(SysUtils, RealsUseAPointWhateverTheLocale)
{
    EXPECT_EQ(StrToFloat("1.5"), 1.5L);
    EXPECT_EQ(StrToFloat("-2e3"), -2000.0L);
    // A comma is never taken as the decimal separator; a trailing point is accepted, but a lone
    // point and inf are not.
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    EXPECT_EQ(StrToFloat("1."), 1.0L);
    EXPECT_THROW(StrToFloat("."), EConvertError);
    EXPECT_THROW(StrToFloat("inf"), EConvertError);
}

TEST(SysUtils, GeneralFloatFormat)
{
    // Output keeps at most 15 significant digits, which hides the binary error of 0.1 + 0.2 and
    // cuts 1/3 to 15 threes.
    EXPECT_EQ(FloatToStr(0), "0");
    EXPECT_EQ(FloatToStr(1.18L), "1.18");
    EXPECT_EQ(FloatToStr(45292.5L), "45292.5");
    EXPECT_EQ(FloatToStr(-0.25L), "-0.25");
    EXPECT_EQ(FloatToStr(0.1L + 0.2L), "0.3");
    EXPECT_EQ(FloatToStr(1.0L / 3), "0.333333333333333");
    // Large and very small values switch to an E exponent with no plus sign or leading zeros,
    // while 0.00001 still prints plainly.
    EXPECT_EQ(FloatToStr(1e20L), "1E20");
    EXPECT_EQ(FloatToStr(1.5e-6L), "1.5E-6");
    EXPECT_EQ(FloatToStr(0.00001L), "0.00001");
    EXPECT_EQ(FloatToStr(123456789012345.0L), "123456789012345");
    // Sixteen digits do not fit in 15, so the value is rounded to 15 significant digits and
    // written with an exponent.
    EXPECT_EQ(FloatToStr(1234567890123456.0L), "1.23456789012346E15");
}

TEST(SysUtils, FormatMasks)
{
    EXPECT_EQ(FormatFloat("0.00", 1.18L), "1.18");
    EXPECT_EQ(FormatFloat("0.00", 2), "2.00");
    EXPECT_EQ(FormatFloat("0.00", 0.125L), "0.13"); // halves away from zero on the decimal form
    EXPECT_EQ(FormatFloat("0.00", -0.125L), "-0.13");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatFloat("0.00", -0.001L), "0.00");
    EXPECT_EQ(FormatFloat("#,##0", 1234567), "1,234,567");
    EXPECT_EQ(FormatFloat("#,##0", 0), "0");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5L), "1,234.50");
    // Masks round a half away from zero, so 2.5 gives 3, unlike RoundHalfEven.
    EXPECT_EQ(FormatFloat("0", 2.5L), "3");
    // A # digit vanishes when it is zero, so no 0 appears before the point; 0.0# keeps one decimal
    // and adds the second only when it is needed.
    EXPECT_EQ(FormatFloat("#.##", 0.5L), ".5");
    EXPECT_EQ(FormatFloat("0.0#", 1.5L), "1.5");
    EXPECT_EQ(FormatFloat("0.0#", 1.567L), "1.57");
    EXPECT_EQ(FormatFloat("00", 7), "07");
    // Quoted text is copied literally. A mask with three sections picks the positive, negative and
    // zero forms, and the negative form prints the value without its sign.
    EXPECT_EQ(FormatFloat("0\"%\"", 50), "50%");
    EXPECT_EQ(FormatFloat("0;(0);zero", -5), "(5)");
    EXPECT_EQ(FormatFloat("0;(0);zero", 0), "zero");
    EXPECT_EQ(FormatFloat("0.00E+00", 12345), "1.23E+04");
    // An empty mask falls back to the general format of FloatToStr.
    EXPECT_EQ(FormatFloat("", 12.5L), "12.5");
}

TEST(SysUtils, PathsAndAtomicWrites)
{
    // The path part keeps its trailing delimiter, and an extension is looked for only in the last
    // component, so the dot in a folder name does not count.
    EXPECT_EQ(ExtractFilePath("/a/b/c.xml"), "/a/b/");
    EXPECT_EQ(ExtractFileName("/a/b/c.xml"), "c.xml");
    EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
    EXPECT_EQ(ChangeFileExt("/a/b/c.xml", ".ini"), "/a/b/c.ini");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");

    testing_support::TempDir dir;
    std::string path = dir.File("out.txt");
    // The second write replaces the first one whole.
    WriteFileAtomically(path, "first");
    WriteFileAtomically(path, "second");
    EXPECT_EQ(testing_support::ReadBytes(path), "second");
    // A write into a missing folder fails with the reason and creates nothing.
    EXPECT_THROW(WriteFileAtomically(dir.File("missing/out.txt"), "x"), EFCreateError);
    // RenameFile moves the file away, after which the old path is free to be written again.
    EXPECT_TRUE(RenameFile(path, dir.File("moved.txt")));
    EXPECT_FALSE(FileExists(path));
    WriteFileAtomically(path, "again");
    EXPECT_FALSE(RenameFile(path, dir.File("moved.txt"))); // never replaces a file
}

TEST(SysUtils, AFileWrittenInPiecesTakesThePlaceOfTheOldOneOnlyWhenCommitted)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("doc.txt");
    WriteFileAtomically(path, "old");
    auto folderEntries = [&] {
        return std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
    };
    {
        // Until Commit the old file is untouched and the pieces are held apart from it.
        TAtomicFileWriter file(path);
        file.Write("new ");
        file.Write("text");
        EXPECT_EQ(testing_support::ReadBytes(path), "old");
    }  // given up: the temporary file goes
    EXPECT_EQ(testing_support::ReadBytes(path), "old");
    // One entry means the writer left no temporary file behind.
    EXPECT_EQ(folderEntries(), 1);

    TAtomicFileWriter file(path);
    // Restart discards the 100000 bytes already written, so the committed file holds only the
    // later short write.
    file.Write(std::string(100000, 'x'));
    file.Restart();  // written again from the start, shorter
    file.Write("short");
    file.Commit();
    EXPECT_EQ(testing_support::ReadBytes(path), "short");
    EXPECT_EQ(folderEntries(), 1);
    EXPECT_THROW(file.Write("more"), EFCreateError);  // a committed file takes no more
}

// The digest of a file's bytes is the same however they came in pieces (as
// read, as written, from the disk), and other bytes of the same length,
// one bit changed or two blocks swapped, have another.
TEST(SysUtils, TheDigestOfBytesIsTheSameHoweverTheyComeInPieces)
{
    // About 300000 bytes of varied text, long enough to cross several 65536-byte boundaries.
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "<item>" + std::to_string(i * 7919) + "</item>\r\n";
    const TFileDigest whole = DigestOf(text);
    // Piece sizes from one byte to 262144, with 65536 and 65537 on either side of a 64 KiB
    // boundary, must all give the digest of the whole string; Reset must also drop what was added
    // before it.
    for (size_t piece : {1u, 7u, 4096u, 65536u, 65537u, 262144u}) {
        TDigestBuilder builder;
        builder.Add("not these");
        builder.Reset();
        for (size_t at = 0; at < text.size(); at += piece)
            builder.Add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(builder.Result(), whole) << piece;
    }
    testing_support::TempDir dir;
    const std::string path = dir.File("doc.xml");
    {
        TAtomicFileWriter file(path);
        // The writer computes the digest of what it wrote, which is split here at an odd offset.
        file.Write(text.substr(0, 100001));
        file.Write(text.substr(100001));
        file.Commit();
        EXPECT_EQ(file.Digest(), whole);
    }
    // The digest of the file on disk and the one filled in while reading it both match the
    // in-memory one; a missing file gives an empty result.
    EXPECT_EQ(FileDigestOf(path), whole);
    TFileDigest read;
    EXPECT_EQ(ReadFileBytes(path, &read), text);
    EXPECT_EQ(read, whole);
    EXPECT_FALSE(FileDigestOf(dir.File("missing.xml")));

    std::string flipped = text;
    flipped[150000] ^= 1;
    EXPECT_NE(DigestOf(flipped), whole);
    std::string swapped = text.substr(65536, 65536) + text.substr(0, 65536) + text.substr(131072);
    EXPECT_NE(DigestOf(swapped), whole);
    // A trailing zero byte must change the digest, so the length counts and not only the content.
    EXPECT_NE(DigestOf(text.substr(0, 65536)), DigestOf(text.substr(0, 65536) + std::string(1, '\0')));
}

TEST(SysUtils, HalfWidthFormsTurnsFullWidthAsciiFormsAndLookAlikesIntoAscii)
{
    // Full-width digits, slash, comma, point, tilde and letters map to their ASCII forms; the yen
    // sign becomes a backslash, and the several dash and long-vowel forms become a hyphen.
    EXPECT_EQ(HalfWidthForms("０１２３４５６７８９"), "0123456789");
    EXPECT_EQ(HalfWidthForms("２０２４／０１／０５"), "2024/01/05");
    EXPECT_EQ(HalfWidthForms("－１　２−３ー４"), "-1 2-3-4");
    EXPECT_EQ(HalfWidthForms("￥１，２００．５０"), "\\1,200.50");
    EXPECT_EQ(HalfWidthForms("ＡＢｃ～！"), "ABc~!");
    // Everything else stays byte for byte, a broken sequence too.
    EXPECT_EQ(HalfWidthForms("工程 ｱｲ 12 あ"), "工程 ｱｲ 12 あ");
    EXPECT_EQ(HalfWidthForms("\xEF\xBC"), "\xEF\xBC");
    // An incomplete sequence is copied through as it is and does not stop the conversion of a
    // complete one after it.
    EXPECT_EQ(HalfWidthForms("\xEF\xBC\x31\xEF\xBC\x91"), "\xEF\xBC\x31" "1");
    EXPECT_EQ(HalfWidthForms(""), "");
}
