/*
 * Tests TPrinter, the paper code table and PDF output against a fake printing system. Each test
 * that needs printers creates a TScopedFakePrinters before its TPrinter, so the printer lists the
 * fake queues Office and Plain, with the PDF printer at index 2. Device modes are read with
 * DeviceMode, edited, and written back with SetDeviceMode, and the tests check which fields
 * survive that round trip. Output is checked from outside: the written PDF is inspected with
 * PdfPageCount and PdfInfoField, or rendered to an image and probed pixel by pixel.
 */
#include "platform/graphics/Printers.h"

#include "platform/graphics/Graphics.h"

#include "platform/services/DesktopServices.h"
#include "platform/core/SysUtils.h"
#include "tests/FakePrinters.h"
#include "tests/PdfTools.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace {

// Each call gets its own path from UniqueTempPath, so tests that write PDFs do not collide; the
// callers delete the files themselves.
std::string TempPdf(const std::string &name)
{
    return UniqueTempPath("printers-" + name + ".pdf");
}

// Stands in for the save dialog of the desktop services. Each call counts in Asked. An empty
// Answer acts as a cancel by returning no answer, and a set Answer is returned as the chosen file
// with filter index 1.
class TScriptedSaveDialog : public TDesktopServices {
public:
    std::optional<std::string> Answer;
    int Asked = 0;
    std::optional<TFileDialogAnswer> FileDialog(const TFileDialogRequest &) override
    {
        ++Asked;
        if (!Answer)
            return std::nullopt;
        return TFileDialogAnswer{*Answer, 1};
    }
};

} // namespace

// Index -1 selects the first printer. An index outside -1 to 2 throws EPrinter and leaves the
// selection as it was, which the final check on index 0 shows.
TEST(Printers, ListsTheQueuesThenThePdfPrinter)
{
    TScopedFakePrinters fake;
    TPrinter printer;
    EXPECT_EQ(printer.Printers(), (std::vector<std::string>{"Office", "Plain", "PDF"}));
    EXPECT_EQ(printer.PrinterIndex(), 0);
    printer.SetPrinterIndex(2);
    EXPECT_EQ(printer.PrinterName(), "PDF");
    printer.SetPrinterIndex(-1);
    EXPECT_EQ(printer.PrinterName(), "Office");
    EXPECT_THROW(printer.SetPrinterIndex(3), EPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(-2), EPrinter);
    EXPECT_EQ(printer.PrinterIndex(), 0);
}

// Capabilities are pixels at 600 dpi: 210 mm / 25.4 * 600 = 4960.6, so 4961, and 4.2 mm gives
// 99.2, so 99.
TEST(Printers, DeviceCapabilitiesArePortraitPixels)
{
    TScopedFakePrinters fake;
    TPrinter printer;
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALWIDTH), 4961);   // 210 mm
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALHEIGHT), 7016);  // 297 mm
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETX), 99);   // 4.2 mm
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETY), 118);  // 5.0 mm

    // Landscape with a Letter sheet (215.9 x 279.4 mm, 8.5 x 11 in) gives 5100 x 6600, with the
    // width still the shorter side, so the capabilities stay portrait whatever the orientation.
    TDeviceMode mode = printer.DeviceMode();
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmPaperWidth = 2159;
    mode.dmPaperLength = 2794;
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALWIDTH), 5100);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALHEIGHT), 6600);
}

TEST(Printers, DeviceModeHoldsOnlyWhatTheQueueHonours)
{
    TScopedFakePrinters fake;
    TPrinter printer;
    // Office reports orientation, paper size, copies, duplex and collate as honoured, and holds A4
    // as 2100 x 2970 tenths of a millimetre.
    TDeviceMode office = printer.DeviceMode();
    EXPECT_EQ(office.dmFields & (DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLLATE),
              DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLLATE);
    EXPECT_EQ(office.dmFields & DM_DEFAULTSOURCE, 0u);  // bins are not chosen by number
    EXPECT_EQ(office.dmPaperSize, 9);
    EXPECT_EQ(office.dmPaperWidth, 2100);
    EXPECT_EQ(office.dmPaperLength, 2970);
    // A sheet answers to every code of its size: A4 also to A4 Small, Letter
    // also to Letter Small and Note.
    EXPECT_EQ(printer.PaperCodes(), (std::vector<int>{9, 10, 1, 2, 18, DMPAPER_USER}));

    printer.SetPrinterIndex(1);
    TDeviceMode plain = printer.DeviceMode();
    EXPECT_EQ(plain.dmFields & DM_DUPLEX, 0u);
    // Plain honours neither duplex nor a bin, so SetDeviceMode drops those two field bits while it
    // keeps the honoured copy count of 3.
    plain.dmFields |= DM_DUPLEX | DM_DEFAULTSOURCE;
    plain.dmCopies = 3;
    printer.SetDeviceMode(plain);
    EXPECT_EQ(printer.DeviceMode().dmFields & (DM_DUPLEX | DM_DEFAULTSOURCE), 0u);
    EXPECT_EQ(printer.DeviceMode().dmCopies, 3);
    // Plain lists only the two A4 codes and has no custom size.
    EXPECT_EQ(printer.PaperCodes(), (std::vector<int>{9, 10}));

    // Each printer keeps its own changes; a reset brings back the defaults.
    printer.SetPrinterIndex(0);
    EXPECT_EQ(printer.DeviceMode().dmCopies, 1);
    printer.SetPrinterIndex(1);
    printer.ResetDeviceMode();
    EXPECT_EQ(printer.DeviceMode().dmCopies, 1);
}

TEST(Printers, PaperCodesFollowOurOwnTable)
{
    // Sizes come from the program's own table in millimetres; code 0 and the custom code have no
    // size and return false.
    TPaperCodeSize size;
    ASSERT_TRUE(PaperCodeSize(12, size));
    EXPECT_DOUBLE_EQ(static_cast<double>(size.Width), 250);
    EXPECT_DOUBLE_EQ(static_cast<double>(size.Length), 354);
    EXPECT_FALSE(PaperCodeSize(0, size));
    EXPECT_FALSE(PaperCodeSize(DMPAPER_USER, size));
    EXPECT_EQ(PaperCodeOfSize(250, 354), 12);
    EXPECT_EQ(PaperCodeOfSize(250, 353), 33);  // ISO B4 is first the B4 envelope
    EXPECT_EQ(PaperCodeOfSize(257, 364), 0);   // JIS B4 has no code of its own
    EXPECT_EQ(PaperCodeOfSize(215.9L, 279.4L), 1);
    // Width and length are matched in the order given, so 297 x 210, the A4 sheet turned, gets a
    // code of its own rather than A4's 9.
    EXPECT_EQ(PaperCodeOfSize(297, 210), 55);
    // PaperCodesOfSize returns every code of the sheet in table order, while PaperCodeOfSize
    // returns only the first of them, as the 250 x 353 pair shows.
    EXPECT_EQ(PaperCodesOfSize(279.4L, 431.8L), (std::vector<int>{3, 17}));
    EXPECT_EQ(PaperCodesOfSize(250, 353), (std::vector<int>{33, 42}));

    TScopedFakePrinters fake;
    TPrinter printer;
    printer.SetPrinterIndex(2);
    // "PDF" makes any size: every code of the table, also those whose sheet
    // an earlier code already has (Letter Small, A4 Small, 11x17, Note...).
    std::vector<int> pdf = printer.PaperCodes();
    // The PDF printer's code list need not be in order, so it is sorted before it is compared with
    // codes 1 to 68 plus the custom code.
    std::sort(pdf.begin(), pdf.end());
    std::vector<int> every;
    for (int code = 1; code <= 68; ++code)
        every.push_back(code);
    every.push_back(DMPAPER_USER);
    EXPECT_EQ(pdf, every);
    // The PDF printer starts on code 9 (A4) and has no unprintable margin.
    EXPECT_EQ(printer.DeviceMode().dmPaperSize, 9);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETX), 0);
}

TEST(Printers, PdfPrinterWritesOnePdfPagePerPage)
{
    TScopedFakePrinters fake;
    TPrinter printer;
    printer.SetPrinterIndex(2);
    std::string pdf = TempPdf("three");
    printer.SetFileName(pdf);
    // A non-ASCII title checks that the document title reaches the PDF's Title field intact.
    printer.SetTitle("予定表");
    // BeginDoc opens the first page, so two NewPage calls make page 3; a second BeginDoc while
    // printing throws.
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    printer.NewPage();
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 3);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(PdfInfoField(pdf, "Title"), "予定表");
    // 595 x 842 points is A4 at 72 points per inch: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 =
    // 841.9.
    EXPECT_EQ(PdfInfoField(pdf, "Page size").substr(0, 13), "595 x 842 pts");
    // EndDoc outside a document throws, just as BeginDoc does inside one.
    EXPECT_THROW(printer.EndDoc(), EPrinter);

    TDeviceMode mode = printer.DeviceMode();
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    // A second job to the same file replaces it: one page, now with width and length swapped for
    // landscape.
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(PdfInfoField(pdf, "Page size").substr(0, 13), "842 x 595 pts");
    DeleteFile(pdf);
}

TEST(Printers, AbortThrowsThePagesAway)
{
    std::string pdf = TempPdf("office");
    // The fake Office queue writes its job to this path, so the file's absence shows that Abort
    // threw away the pages already started.
    TScopedFakePrinters fake(pdf);
    TPrinter printer;
    printer.BeginDoc();
    printer.NewPage();
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(FileExists(pdf));
}

TEST(Printers, PdfPrinterAsksForTheFileWhenNoneIsGiven)
{
    TScopedFakePrinters fake;
    auto services = std::make_unique<TScriptedSaveDialog>();
    TScriptedSaveDialog *dialog = services.get();
    TScopedServices scoped(std::move(services));
    TPrinter printer;
    printer.SetPrinterIndex(2);
    // With no file name the PDF printer asks through the dialog; a cancel comes out as EAbort and
    // leaves the printer idle.
    EXPECT_THROW(printer.BeginDoc(), EAbort);  // a cancel, not a failure
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(dialog->Asked, 1);

    std::string pdf = TempPdf("asked");
    dialog->Answer = pdf;
    // Once the dialog answers with a path, BeginDoc uses it and the job writes a one-page file
    // there.
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    DeleteFile(pdf);
}

TEST(Printers, CanvasOriginIsThePrintableCorner)
{
    std::string pdf = TempPdf("canvas");
    TScopedFakePrinters fake(pdf);
    TPrinter printer;
    // The canvas exists only between BeginDoc and EndDoc.
    EXPECT_THROW(printer.Canvas(), EPrinter);
    printer.BeginDoc();
    TCanvas &canvas = printer.Canvas();
    EXPECT_EQ(canvas.PixelsPerInch(), 600);
    canvas.Brush().SetColor(clBlack);
    // Canvas coordinates start at the printable corner, so this one-inch square lands at the
    // physical offsets and not at the sheet's corner.
    canvas.FillRect(Rect(0, 0, 600, 600));
    canvas.Font().SetName("ＭＳ ゴシック");
    canvas.Font().SetSize(28);
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    // The text starts 1 inch across and 2 inches down from the printable corner: about 70 and 132
    // pixels at 60 dpi, inside the block probed below.
    canvas.TextOut(600, 1200, "予定表");
    printer.EndDoc();

    std::string png = RenderPdfPage(pdf, 1, 60);
    QImage page(QString::fromStdString(png));
    DeleteFile(png);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 496);  // 210 mm at 60 dpi
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // The offsets are 99 and 118 pixels at 600 dpi: about 10 and 12 at 60 dpi.
    EXPECT_FALSE(dark(8, 30));
    EXPECT_FALSE(dark(30, 10));
    // At 60 dpi the square spans about 10 to 70 across and 12 to 72 down; these probes sit just
    // inside and just outside its corners.
    EXPECT_TRUE(dark(12, 14));
    EXPECT_TRUE(dark(68, 70));
    EXPECT_FALSE(dark(72, 74));
    int inkInText = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 65; x < 200; ++x)
            inkInText += dark(x, y);
    // More than 50 dark pixels in the block around the text position show that the text was
    // rendered and not dropped.
    EXPECT_GT(inkInText, 50);
    DeleteFile(pdf);
}
