/*
 * Drives the row-height and row-move dialogs, the holiday calendar and the version box. Each
 * dialog is either built directly or opened through a Show…Dialog function whose lambda acts on
 * the form and returns its ModalResult. The tests then check what the dialogs leave in the shared
 * globals: ItemList, Modified, HolidayList and the Date.ini file under DateIniDir. Some lambdas
 * call handlers or click controls directly. Others run inside RunModalScript with simulated keys
 * and clicks, so that focus, tab order and default-button handling take part.
 */
#include "schedule/AboutBox.h"
#include "schedule/Cal.h"
#include "schedule/ItemHeight.h"
#include "schedule/ItemMove.h"
#include "platform/widgets/Label.h"

#include "platform/services/InputSimulation.h"
#include "tests/ModalScript.h"
#include "tests/schedule/DialogFixture.h"

#include <gtest/gtest.h>

namespace {

// Sends a press and a release at (2, 2) straight to the control, with no focus change or
// double-click timing.
void ClickControl(TControl *control)
{
    SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
    SendMessage(control, WM_LBUTTONUP, 0, MakeLParam(2, 2));
}

TEST(RowDialogs, HeightForAllRowsScalesByEachRowsLineCount)
{
    TDialogFixture f;
    for (int i = 0; i < 60; ++i)
        f.main->AddItem();
    // Row 1 gets three lines so that "all rows" shows the scaling by line count: 40 per line gives
    // one-line rows 40 and this row 120.
    f.main->SetLineCount(*ItemList[1], 3);
    f.main->SelectItem(ItemList[0].get());
    // The last row moves once, not once for every row above it (a document
    // of 10,000 rows took minutes).
    TItem &last = *ItemList.back();
    int moves = 0;
    last.FMemo->OnResize = [&moves](TObject *) { ++moves; };
    ShowItemHeightDialog(*f.main, [](TCustomForm &form) {
        auto &d = static_cast<TdlgItemHeight &>(form);
        // The dialog opens with the selected row's height per line, that is Height divided by
        // FLineCount.
        EXPECT_EQ(d.speHeight->Value(), ItemList[0]->Height() / ItemList[0]->FLineCount);
        d.speHeight->SetValue(40);
        d.ckbAll->SetChecked(true);
        d.btnOk->Click();
        return d.ModalResult();
    });
    EXPECT_EQ(ItemList[0]->Height(), 40);
    EXPECT_EQ(ItemList[1]->Height(), 120);
    // The status bar reports the new per-line height.
    EXPECT_EQ(f.main->stb1->PanelText(1), "項目の高さ:40");
    EXPECT_TRUE(Modified);
    EXPECT_LE(moves, 2);
    // Every row from index 2 on has one line and advances 41 pixels. With 60 rows the last row
    // sits 57 × 41 = 2337 pixels below row 2.
    EXPECT_EQ(last.Top(), ItemList[2]->Top() + static_cast<int>(ItemList.size() - 3) * 41);
    EXPECT_EQ(last.FLines[0]->Top(), last.Top());
    EXPECT_EQ(last.FLines[0]->Height(), 41);
}

TEST(RowDialogs, MovingToTheSamePositionGivesMinusOneButMarksTheDocument)
{
    TDialogFixture f;
    for (int i = 0; i < 3; ++i)
        f.main->AddItem();
    TItem *first = ItemList[0].get();
    f.main->SelectItem(first);
    // Built without showing it, so OK can be pressed outside a modal loop. It already reflects the
    // selected first row: caption "1" and one list entry per row.
    TdlgItemMove same;
    EXPECT_EQ(same.lblRow->Caption(), "1");
    EXPECT_EQ(same.cmbRow->Items().size(), 3u);
    same.btnOk->Click();
    // Choosing the row's own position gives -1, yet Modified is still set.
    EXPECT_EQ(same.ModalResult(), -1);
    EXPECT_TRUE(Modified);

    ShowItemMoveDialog(*f.main, [](TCustomForm &form) {
        auto &d = static_cast<TdlgItemMove &>(form);
        // Picks the third entry (index 2) as the list window would, which sends the first row to
        // the end.
        d.cmbRow->ChosenInWindow(2, "3");
        d.btnOk->Click();
        return d.ModalResult();
    });
    EXPECT_EQ(ItemList[2].get(), first);
    EXPECT_EQ(f.main->lblItemSuu->Caption(), "項目：3/3");
}

TEST(RowDialogs, CancelEscAndTheCloseBoxMoveNothing)
{
    TDialogFixture f;
    for (int i = 0; i < 3; ++i)
        f.main->AddItem();
    TItem *first = ItemList[0].get();
    f.main->SelectItem(first);
    TdlgItemMove d;
    // Escape in the row list gives -1. After the result is reset to mrNone, the OnClose handler
    // gives -1 as well.
    SendMessage(d.cmbRow, WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(d.ModalResult(), -1);
    d.SetModalResult(mrNone);
    TCloseAction action = caHide;
    d.OnClose(&d, action);
    EXPECT_EQ(d.ModalResult(), -1);
    // With -1, MoveSelectedItem must leave the order untouched, so these results move nothing.
    MoveSelectedItem(*f.main, -1);
    EXPECT_EQ(ItemList[0].get(), first);
}

// Enter presses the focused button: キャンセル moves nothing; in the row list
// Enter still presses OK, the default button.
TEST(RowDialogs, EnterOnAFocusedCancelMovesNothingAndInTheListPressesOk)
{
    TDialogFixture f;
    for (int i = 0; i < 3; ++i)
        f.main->AddItem();
    TItem *first = ItemList[0].get();
    // Runs twice from the same first row. On the first pass Tab reaches キャンセル before Enter; on the
    // second, Enter is pressed while the list still has focus.
    for (bool onCancel : {true, false}) {
        f.main->SelectItem(first);
        ShowItemMoveDialog(*f.main, [&](TCustomForm &form) {
            auto &d = static_cast<TdlgItemMove &>(form);
            return testing_support::RunModalScript(d, [&] {
                d.cmbRow->SetFocus();
                // End picks the last entry, "3", so OK would move the row to index 2.
                SimulateKey(VK_END);
                ASSERT_EQ(d.cmbRow->Text(), "3");
                if (onCancel) {
                    ASSERT_TRUE(testing_support::TabTo(*d.btnCansel));
                }
                SimulateKey(VK_RETURN);
            });
        });
        // The row stays at 0 after キャンセル and lands at 2 after OK. onCancel is printed on failure.
        EXPECT_EQ(ItemList[onCancel ? 0 : 2].get(), first) << onCancel;
    }
}

// Enter on the focused 次月 shows the next month and keeps the dialog up;
// on a focused キャンセル it throws the marked day away, and no holiday file
// is written.
TEST(RowDialogs, EnterOnAFocusedButtonOfTheCalendarPressesThatButton)
{
    TDialogFixture f;
    // Points the holiday file at the fixture's home folder and empties the shared list, so any day
    // or file found afterwards comes from this test.
    DateIniDir = f.home.Path();
    HolidayList.clear();
    ShowCalendarDialog(*f.main, [](TCustomForm &form) {
        auto &d = static_cast<TdlgCalendar &>(form);
        return testing_support::RunModalScript(d, [&] {
            // The first tab stop has the focus: 前月 and 次月 are out of the tab order.
            EXPECT_EQ(FocusedControl(), d.OKBtn);
            SimulateClick(*d.pnlDay[8], TPoint{3, 3});
            ASSERT_TRUE(d.IsHolidayCell(8));
            // The click gives 次月 the focus even though it is out of the tab order, and moves one
            // month. Enter then moves another, so the month checked next is 3.
            SimulateClick(*d.btnNext, TPoint{5, 5});
            ASSERT_EQ(FocusedControl(), d.btnNext);
            SimulateKey(VK_RETURN);
            EXPECT_EQ(d.Month(), 3);
            EXPECT_EQ(d.ModalResult(), mrNone);
            ASSERT_TRUE(testing_support::TabTo(*d.CancelBtn));
            SimulateKey(VK_RETURN);
        });
    });
    EXPECT_TRUE(HolidayList.empty());
    EXPECT_FALSE(FileExists(f.home.File("Date.ini")));
}

// Clicks at a brisk pace, as the toolkit delivers them (every second press
// a double click): each click on 次月 or 前月 moves a month, and a double
// click on a day marks it once.
TEST(RowDialogs, QuickClicksOnTheCalendarsMonthButtonsEachMoveAMonth)
{
    TDialogFixture f;
    DateIniDir = f.home.Path();
    HolidayList.clear();
    TDateTime marked = 0;
    ShowCalendarDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgCalendar &>(form);
        return testing_support::RunModalScript(d, [&] {
            ASSERT_EQ(d.Month(), 1);
            // Every click of a double click counts. Two double clicks on 次月 move four months (1 →
            // 5), and one on 前月 moves back two (5 → 3).
            SimulateDoubleClick(*d.btnNext, TPoint{5, 5});
            SimulateDoubleClick(*d.btnNext, TPoint{5, 5});
            EXPECT_EQ(d.Month(), 5);
            EXPECT_EQ(d.pnlMonth->Caption(), "5");
            SimulateDoubleClick(*d.btnPrev, TPoint{5, 5});
            EXPECT_EQ(d.Month(), 3);
            // On a day cell the pair must leave the day marked rather than toggle it back off.
            SimulateDoubleClick(*d.pnlDay[8], TPoint{3, 3});
            EXPECT_TRUE(d.IsHolidayCell(8));
            marked = EncodeDate(2024, 3, d.DayOfCell(8));
            SimulateClick(*d.OKBtn, TPoint{5, 5});
        });
    });
    // OK stores exactly the one day marked in March.
    EXPECT_EQ(HolidayList, std::vector<TDateTime>{marked});
}

TEST(RowDialogs, CalendarMarksADayAndOkWritesTheHolidayFile)
{
    TDialogFixture f;
    DateIniDir = f.home.Path();
    HolidayList.clear();
    ShowCalendarDialog(*f.main, [](TCustomForm &form) {
        auto &d = static_cast<TdlgCalendar &>(form);
        EXPECT_EQ(d.Year(), 2024);
        EXPECT_EQ(d.Month(), 1);
        // 2024/01/01 is a Monday: the first row starts on 2023/12/31.
        EXPECT_EQ(d.DayOfCell(0), 0);
        EXPECT_EQ(d.DayOfCell(1), 1);
        ClickControl(d.pnlDay[8]);  // the 8th
        EXPECT_TRUE(d.IsHolidayCell(8));
        // Cell 0 holds a day outside the month (DayOfCell gives 0), so clicking it marks nothing.
        ClickControl(d.pnlDay[0]);  // outside the month: nothing
        EXPECT_FALSE(d.IsHolidayCell(0));
        // Paging away and back rebuilds January, and the mark on the 8th is still there.
        d.btnNextClick(&d);
        d.btnPrevClick(&d);
        EXPECT_TRUE(d.IsHolidayCell(8));
        d.OKBtn->Click();
        return d.ModalResult();
    });
    ASSERT_TRUE(FileExists(f.home.File("Date.ini")));
    // The holiday file holds the marked day as text in yyyy/mm/dd form.
    EXPECT_NE(ReadFileBytes(f.home.File("Date.ini")).find("2024/01/08"), std::string::npos);
}

TEST(RowDialogs, CalendarCancelPutsTheListBackEvenWithoutAHolidayFile)
{
    TDialogFixture f;
    // The folder does not exist, so cancelling must restore the list without creating any file.
    DateIniDir = f.home.Path() + "none/";
    HolidayList = {EncodeDate(2024, 1, 2)};
    ShowCalendarDialog(*f.main, [](TCustomForm &form) {
        auto &d = static_cast<TdlgCalendar &>(form);
        ClickControl(d.pnlDay[2]);  // clears the 2nd
        ClickControl(d.pnlDay[9]);  // marks the 9th
        d.btnNextClick(&d);          // stores January
        d.CancelBtn->Click();
        return d.ModalResult();
    });
    // Cancel puts back the list as it was on opening. This undoes both the cleared 2nd and the
    // marked 9th, which 次月 had already stored.
    EXPECT_EQ(HolidayList, std::vector<TDateTime>{EncodeDate(2024, 1, 2)});
    EXPECT_FALSE(FileExists(DateIniDir + "Date.ini"));
}

TEST(RowDialogs, CalendarMonthsStartingOnSaturdayOrSunday)
{
    testing_support::ScopedFakeServices services;
    services->now = EncodeDate(2024, 6, 10);  // June 2024 begins on a Saturday
    TdlgCalendar d;
    // Cells count from Sunday in cell 0. A month that starts on a Saturday puts day 1 in cell 6
    // and leaves cells 0 to 5 at 0.
    EXPECT_EQ(d.DayOfCell(6), 1);
    EXPECT_EQ(d.DayOfCell(5), 0);
    d.btnNextClick(&d);
    d.btnNextClick(&d);
    d.btnNextClick(&d);  // September 2024 begins on a Sunday
    EXPECT_EQ(d.DayOfCell(0), 1);
}

TEST(RowDialogs, CalendarWeekdayLabelsNameTheDaysFromSunday)
{
    TdlgCalendar d;
    std::vector<std::string> labels;
    // Collects the TLabel captions in control order and skips other kinds of child control.
    for (int i = 0; i < d.pnlCalender->ControlCount(); ++i)
        if (auto *label = dynamic_cast<TLabel *>(d.pnlCalender->Controls(i)))
            labels.push_back(label->Caption());
    EXPECT_EQ(labels, (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
}

TEST(RowDialogs, VersionLinksOpenThroughTheShell)
{
    testing_support::ScopedFakeServices services;
    TdlgAboutBox d;
    EXPECT_EQ(d.lblVersion->Caption(), "1.18");
    // Both clicks go through the fake services, which record what was opened. The mail label's
    // caption gets a mailto: prefix; the URL label's caption is opened as it stands.
    ClickControl(d.lblMail);
    ClickControl(d.lblUrl);
    ASSERT_EQ(services->opened.size(), 2u);
    EXPECT_EQ(services->opened[0], "mailto:" + d.lblMail->Caption());
    EXPECT_EQ(services->opened[1], d.lblUrl->Caption());
    // Highlighting one link recolours only that label; the other keeps its plain colour.
    d.HighlightLink(d.lblMail);
    EXPECT_EQ(d.lblMail->Font().Color(), 0xFF0000u);
    EXPECT_EQ(d.lblUrl->Font().Color(), 0x808000u);
}

TEST(RowDialogs, VersionDialogShowsTheProgramIconInItsPanel)
{
    TdlgAboutBox d;
    // Paints the panel into a bitmap of its own size so pixels can be sampled at the image's
    // offset.
    TBitmap bitmap(d.pnlIcon->Width(), d.pnlIcon->Height());
    d.pnlIcon->PaintTo(bitmap.Canvas());
    // The sheet is white and the first bar orange, inside the teal panel.
    int left = d.imgIcon->Left(), top = d.imgIcon->Top();
    EXPECT_EQ(bitmap.Pixel(left + 16, top + 28), clWhite);
    EXPECT_EQ(bitmap.Pixel(left + 10, top + 14), 0x00C0FFu);
    // This sample is three pixels left of 2 × left + 32, which lies past the image's right edge if
    // the image is 32 pixels wide. It therefore samples the panel itself.
    EXPECT_EQ(bitmap.Pixel(2 * left + 32 - 3, top), 0x808000u);
}

} // namespace
