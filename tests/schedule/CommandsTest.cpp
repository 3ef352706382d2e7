/*
 * Drives the main form's menu, popup and swatch commands and checks the chart rows, the global
 * selection, the Modified flag and what the services double records. TCommandBoard starts a
 * two-row document on 2024/01/01. It adds bars from a band's popup at a day offset, and X turns
 * that offset into the pixel at the middle of that day. Paste takes its position from the band
 * right-click before it, so clipboard tests always right-click a band before pasting. Colour
 * commands read their answer from the services' queued colours, and an empty queue is handled like
 * a cancelled dialog.
 */
#include "MainFixture.h"

#include "platform/core/Messages.h"
#include "schedule/MainDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two empty rows with Modified reset, so each test sees only its own edits as changes.
struct TCommandBoard : TMainBoard {
    TCommandBoard()
    {
        // StartDate is a global and also the document's start; both are set and the chart redrawn
        // before rows are added.
        StartDate = form.FDocStartDate = EncodeDate(2024, 1, 1);
        form.RedrawChart();
        form.AddItem();
        form.AddItem();
        Modified = false;
    }
    // The shape for one line of a row; a row with a larger line count (see cmbChartCnt) has more
    // bands.
    TShape &Band(int row, int line = 0) { return *ItemList[static_cast<size_t>(row)]->FLines[static_cast<size_t>(line)]; }
    // Middle of day `day` in pixels; for example, with 20 pixels a day, day 2 gives round(2.5 *
    // 20) = 50.
    int X(int day) const { return RoundInt((day + 0.5) * PixelsPerDay); }
    // The chart popup opened by a right click on a line band, `day` days after the start.
    void RightClickBand(int row, int day, int line = 0)
    {
        // Both the down and the up message are sent, at y = 2 inside the band; the popup, and the
        // place a paste goes, follow from this click.
        SendMessage(&Band(row, line), WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(X(day), 2));
        SendMessage(&Band(row, line), WM_RBUTTONUP, 0, MakeLParam(X(day), 2));
    }
    static void RightClickBar(const TChart &chart)
    {
        // (3,3) lies just inside the bar's top-left corner.
        SendMessage(chart.FBar.get(), WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(3, 3));
        SendMessage(chart.FBar.get(), WM_RBUTTONUP, 0, MakeLParam(3, 3));
    }
    TChart &AddFromPopup(int row, int day, int line = 0)
    {
        RightClickBand(row, day, line);
        // Adding from the popup selects the new bar, so SelectedChart is that bar.
        form.mitChartAdd2->Click();
        return *SelectedChart;
    }
};

// Sets every attribute the clipboard test compares, so each one can be checked on the pasted
// copies.
TChart &Decorated(TChart &chart)
{
    chart.FBar->SetCaption("設計");
    chart.FBar->SetColor(0x00FF00);
    chart.FBar->Font().SetColor(0x0000FF);
    chart.FBar->SetAlignment(taRightJustify);
    chart.FYotei = 3;
    chart.FJisseki = 2;
    chart.FRitsu = 66.67;
    chart.FBikou = "memo";
    chart.FGroup = "A";
    return chart;
}

} // namespace

TEST(Commands, CutAndPasteTwiceGivesTwoIndependentBarsWithTheAttributesButNotThePlace)
{
    TCommandBoard board;
    board.RightClickBand(0, 2);
    EXPECT_FALSE(board.form.mitPaste->Enabled()) << "nothing has been copied yet";

    TChart &original = Decorated(board.AddFromPopup(0, 2));
    // The length is kept to compare with the copies, which take their start from the click
    // instead.
    TDateTime duration = original.FEndDate - original.FStartDate;
    board.form.mitCut1->Click();
    EXPECT_TRUE(ItemList[0]->FCharts.empty());
    EXPECT_TRUE(Modified);

    board.RightClickBand(1, 5);
    ASSERT_TRUE(board.form.mitPaste->Enabled());
    // Each paste starts on the day right-clicked: day 5, then day 9.
    board.form.mitPaste->Click();
    board.RightClickBand(1, 9);
    board.form.mitPaste->Click();
    ASSERT_EQ(ItemList[1]->FCharts.size(), 2u);
    const TChart &a = *ItemList[1]->FCharts[0];
    const TChart &b = *ItemList[1]->FCharts[1];
    // Both copies carry every attribute and are separate objects in the row.
    for (const TChart *c : {&a, &b}) {
        EXPECT_EQ(c->FEndDate - c->FStartDate, duration);
        EXPECT_EQ(c->FBar->Caption(), "設計");
        EXPECT_EQ(c->FBar->Color(), 0x00FF00u);
        EXPECT_EQ(c->FBar->Font().Color(), 0x0000FFu);
        EXPECT_EQ(c->FYotei, 3);
        EXPECT_EQ(c->FJisseki, 2);
        EXPECT_DOUBLE_EQ(c->FRitsu, 66.67);
        EXPECT_EQ(c->FBikou, "memo");
        EXPECT_EQ(c->FGroup, "A");
    }
    EXPECT_EQ(a.FStartDate, StartDate + 5);
    EXPECT_EQ(b.FStartDate, StartDate + 9);
    EXPECT_EQ(SelectedChart, &b);
    // After the pastes, the alignment combo shows the centre entry, not the cut bar's right
    // alignment.
    EXPECT_EQ(board.form.cmbAlignment->Text(), "中央");

    // A right click on a bar disables pasting.
    SendMessage(b.FBar.get(), WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(3, 3));
    // A right click on a bar leaves no day to paste on, while copying that bar becomes possible.
    EXPECT_FALSE(board.form.mitPaste->Enabled());
    EXPECT_TRUE(board.form.mitCopy2->Enabled());
}

// A bar pasted or put where it would end past the calendar's last day stops
// against it with its length, pushed bars too; the document saved opens again.
TEST(Commands, ABarPastedOrPutNearTheCalendarsEndStopsAgainstItWithItsLength)
{
    TCommandBoard board;
    // Four rows in all, for the pastes and the put below.
    board.form.AddItem();
    board.form.AddItem();
    TChart &original = board.AddFromPopup(0, 2);
    // 400 days is too long to fit between the click and the calendar's end.
    original.FEndDate = original.FStartDate + 400;
    original.FDuration = 400;
    board.form.mitCopy1->Click();
    // Moves the view so that its last shown day is the calendar's last; LastDate is read after the
    // redraw.
    StartDate = board.form.FDocStartDate = LastFittingStart(DaysShown);
    board.form.RedrawChart();
    const TDateTime last = LastDate;
    board.RightClickBand(1, 3);
    board.form.mitPaste->Click();
    ASSERT_EQ(ItemList[1]->FCharts.size(), 1u);
    const TChart &longBar = *ItemList[1]->FCharts[0];
    // Pasted at day 3, the bar would run past last, so it is moved back to end on last and keeps
    // its 400 days.
    EXPECT_EQ(longBar.FStartDate, last - 400);
    EXPECT_EQ(longBar.FEndDate, last);
    EXPECT_EQ(longBar.FDuration, 400);

    // Three days pasted on 9999/12/29: alone, and before a bar on 9999/12/30.
    original.FEndDate = original.FStartDate + 3;
    original.FDuration = 3;
    board.form.SelectChart(original);
    board.form.mitCopy1->Click();
    // Day 4 is 9999/12/29, so day 5 is last - 1 and day 6 is last.
    ASSERT_EQ(StartDate + 4, EncodeDate(9999, 12, 29));
    board.RightClickBand(2, 4);
    // Alone in row 2, the three-day copy ends on last and starts at last - 3, as the reload check
    // shows.
    board.form.mitPaste->Click();
    TChart &next = board.AddFromPopup(0, 5);
    EXPECT_EQ(next.FStartDate, last - 1);
    board.RightClickBand(0, 4);
    // In the row holding the bar on last - 1, the three-day copy on day 4 is moved back to run
    // from last - 4 to last - 1, right before that bar, which stays where it was.
    board.form.mitPaste->Click();
    const TChart &pasted = *SelectedChart;
    EXPECT_EQ(pasted.FStartDate, last - 4);
    EXPECT_EQ(pasted.FEndDate, last - 1);
    EXPECT_EQ(next.FStartDate, last - 1);
    EXPECT_EQ(next.FEndDate, last);
    EXPECT_TRUE(pasted.FBar->Visible());
    // Its drawn left edge and width come from the same dates through DateToPixel, so the whole bar
    // is shown.
    EXPECT_EQ(pasted.FBar->Left(), DateToPixel(PixelsPerDay, last - 4));
    EXPECT_EQ(pasted.FBar->WidthEx(), DateToPixel(PixelsPerDay, last - 1) - pasted.FBar->Left());
    // A bar put on the last day.
    TChart &put = board.AddFromPopup(3, 6);
    EXPECT_EQ(put.FStartDate, last - 1);
    EXPECT_EQ(put.FEndDate, last);

    const std::string path = board.startup.dir.File("end.xml");
    ASSERT_TRUE(WriteXmlFile(board.form, path));
    // Freed and reopened, so the positions checked below come only from the saved XML.
    board.form.FreeDocument();
    board.form.NewDocument();
    ReadXmlFile(board.form, path);
    std::vector<std::vector<std::pair<TDateTime, long double>>> bars;
    for (const auto &row : ItemList) {
        bars.emplace_back();
        for (const auto &chart : row->FCharts)
            bars.back().emplace_back(chart->FStartDate, chart->FDuration);
    }
    // Row 0 holds the first bar (day 2 of the first view, shortened to 3 days), the three-day copy
    // and the one-day bar; rows 1 to 3 hold the long copy, the lone copy and the put bar.
    EXPECT_EQ(bars, (std::vector<std::vector<std::pair<TDateTime, long double>>>{
                        {{EncodeDate(2024, 1, 3), 3}, {last - 4, 3}, {last - 1, 1}},
                        {{last - 400, 400}},
                        {{last - 3, 3}},
                        {{last - 1, 1}}}));
}

TEST(Commands, PopupAddEndsTheModesButPasteDoesNot)
{
    TCommandBoard board;
    board.AddFromPopup(0, 1);
    board.form.mitCopy1->Click();
    // Adding from the main menu turns put mode on.
    board.form.mitChartAdd1->Click();
    EXPECT_TRUE(board.form.FPutChartMode);
    board.RightClickBand(0, 6);
    // Pasting leaves put mode on.
    board.form.mitPaste->Click();
    EXPECT_TRUE(board.form.FPutChartMode);
    // Adding from the popup ends it, and the row now holds three bars: the first one, the paste
    // and this one.
    board.AddFromPopup(0, 10);
    EXPECT_FALSE(board.form.FPutChartMode);
    EXPECT_EQ(ItemList[0]->FCharts.size(), 3u);
}

TEST(Commands, BackgroundColourNamesTheBarAfterTheLastGroupOfThatColour)
{
    TCommandBoard board;
    // Two groups share one colour; the later slot's name is expected.
    Groups[2] = {"early", 0x123456};
    Groups[7] = {"late", 0x123456};
    TChart &bar = board.AddFromPopup(0, 1);
    board.startup.services->colors = {0x123456};
    board.RightClickBar(bar);
    // The queued colour is what the colour dialog returns for the bar's popup command.
    board.form.mitColorChange2->Click();
    EXPECT_EQ(bar.FBar->Color(), 0x123456u);
    EXPECT_EQ(bar.FGroup, "late");

    // Cancelling still derives the group from the (unchanged) colour.
    bar.FGroup = "stale";
    // The queue is empty now, so the dialog counts as cancelled.
    board.form.pnlBgColorDblClick();
    EXPECT_EQ(bar.FGroup, "late");

    board.startup.services->colors = {0x654321};
    // A colour that matches no group clears the name.
    board.form.pnlBgColorDblClick();
    EXPECT_EQ(bar.FGroup, "");
}

TEST(Commands, FontControlsGoToTheSelectedBarElseTheSelectedRowAndMarkTheDocumentModified)
{
    TCommandBoard board;
    TChart &bar = board.AddFromPopup(0, 1);
    // Each change that lands is an edit; choosing what is already there is none.
    auto marks = [](const std::function<void()> &change) {
        Modified = false;
        change();
        return Modified;
    };
    EXPECT_TRUE(marks([&] { board.form.cmbFontSize->ChosenInWindow(-1, "14"); }));
    // Choosing the same size again is no change.
    EXPECT_FALSE(marks([&] { board.form.cmbFontSize->ChosenInWindow(-1, "14"); }));
    EXPECT_TRUE(marks([&] { board.form.cmbAlignment->ChosenInWindow(2, "右寄せ"); }));
    EXPECT_TRUE(marks([&] { board.form.cmbFontName->ChosenInWindow(-1, "IPAGothic"); }));
    board.startup.services->colors = {0x0000FF};
    board.RightClickBar(bar);
    EXPECT_TRUE(marks([&] { board.form.mitFontColorChange2->Click(); }));
    EXPECT_FALSE(marks([&] { board.form.pnlFontColorDblClick(); })) << "a cancelled dialog changes nothing";
    board.startup.services->colors = {0x00FF00};
    EXPECT_TRUE(marks([&] { board.form.pnlBgColorDblClick(); }));
    EXPECT_EQ(bar.FBar->Font().Size(), 14);
    EXPECT_EQ(bar.FBar->Font().Name(), "IPAGothic");
    EXPECT_EQ(bar.FBar->Alignment(), taRightJustify);
    EXPECT_EQ(bar.FBar->Font().Color(), 0x0000FFu);
    EXPECT_EQ(bar.FBar->Color(), 0x00FF00u);
    EXPECT_FALSE(marks([&] { board.form.cmbFontSize->ChosenInWindow(-1, "big"); }));
    EXPECT_EQ(bar.FBar->Font().Size(), 14) << "a size that is not a number is ignored";

    // With no bar selected, the controls act on the selected row's caption memo.
    board.form.DeselectChart();
    TItem &row = *ItemList[1];
    board.form.SelectItem(&row);
    // Read first to show that the 20 set below really changes it.
    int rowSize = row.FMemo->Font().Size();
    EXPECT_TRUE(marks([&] { board.form.cmbFontSize->ChosenInWindow(-1, "20"); }));
    EXPECT_FALSE(marks([&] { board.form.cmbAlignment->ChosenInWindow(0, "左寄せ"); })) << "rows have no alignment";
    board.startup.services->colors = {0xABCDEF};
    // The row popup's colour command sets the memo's background.
    EXPECT_TRUE(marks([&] { board.form.mitColorChange3->Click(); }));
    EXPECT_EQ(row.FMemo->Font().Size(), 20);
    EXPECT_NE(rowSize, 20);
    EXPECT_EQ(row.FMemo->Color(), 0xABCDEFu);
    // The bar keeps the settings it had.
    EXPECT_EQ(bar.FBar->Font().Size(), 14);
    EXPECT_EQ(bar.FBar->Alignment(), taRightJustify);

    // So closing now asks, and 'Cancel' keeps the window.
    board.startup.services->answer = IDCANCEL;
    bool canClose = true;
    board.form.FormCloseQuery(&board.form, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(board.startup.services->messages.back(), "データが変更されています。保存しますか？");
}

// The default font colour is the system's window text and a row's default
// background the system's window colour: the colour dialog starts at what the
// swatch shows, and OK without a choice keeps that colour.
TEST(Commands, SwatchesOfSystemColoursOpenTheDialogAtTheColourShown)
{
    TCommandBoard board;
    auto &services = *board.startup.services;
    TChart &bar = board.AddFromPopup(0, 1);
    // The font swatch shows the system constant itself. The dialog is asked with its RGB value,
    // and the bar stores that RGB value.
    ASSERT_EQ(board.form.pnlFontColor->Color(), clWindowText);
    services.colors = {testing_support::kColorDialogOk};
    board.form.pnlFontColorDblClick();
    ASSERT_EQ(services.colorRequests.size(), 1u);
    EXPECT_EQ(services.colorRequests[0], ColorToRGB(clWindowText));
    EXPECT_EQ(bar.FBar->Font().Color(), ColorToRGB(clWindowText));

    TItem &row = *ItemList[1];
    // Focusing the memo selects the row, so the background swatch shows the row's colour.
    SendMessage(row.FMemo.get(), WM_SETFOCUS);
    ASSERT_EQ(board.form.pnlBgColor->Color(), clWindow);
    services.colors = {testing_support::kColorDialogOk};
    board.form.pnlBgColorDblClick();
    EXPECT_EQ(services.colorRequests.at(1), ColorToRGB(clWindow));
    EXPECT_EQ(row.FMemo->Color(), ColorToRGB(clWindow));

    testing_support::TempDir dir;
    ASSERT_TRUE(WriteXmlFile(board.form, dir.File("colours.xml")));
    const std::string saved = testing_support::ReadBytes(dir.File("colours.xml"));
    // Searched from the first chart element on, so row data earlier in the file is not matched.
    // There, the font colour must be the converted RGB closing the font element, and the other
    // value checked must be absent.
    const std::string barFont = saved.substr(saved.find("<chart>"));
    EXPECT_EQ(barFont.find("<color>8</color>"), std::string::npos);
    EXPECT_NE(barFont.find("<color>" + IntToStr(ColorToRGB(clWindowText)) + "</color>\r\n</font>"),
              std::string::npos);
}

TEST(Commands, LineCountChangeGrowsTheCaptionByWholeLines)
{
    TCommandBoard board;
    TItem &row = *ItemList[0];
    board.form.SelectItem(&row);
    // Height of one line; each extra line adds the same again, so three lines give h + 2h, and
    // going back to two takes one h off.
    int h = row.FMemo->Height();
    ASSERT_EQ(row.FLineCount, 1);
    board.form.cmbChartCnt->ChosenInWindow(2, "3");
    EXPECT_EQ(row.FLineCount, 3);
    EXPECT_EQ(row.FMemo->Height(), h + 2 * h);
    EXPECT_TRUE(Modified);

    Modified = false;
    board.form.cmbChartCnt->ChosenInWindow(2, "3");
    EXPECT_FALSE(Modified) << "the same count changes nothing";
    board.form.cmbChartCnt->ChosenInWindow(1, "2");
    EXPECT_EQ(row.FMemo->Height(), 3 * h - h);
}

TEST(Commands, EditAndPopupCommandsNeedASelection)
{
    TCommandBoard board;
    // Both selection globals are cleared so that every command below runs with nothing chosen.
    SelectedItem = nullptr;
    SelectedChart = nullptr;
    // With nothing selected the dialog commands and the colour swatches do nothing.
    for (TMenuItem *m : {board.form.mitEvent1, board.form.mitChartInfo1, board.form.mitItemHeight,
                         board.form.mitItemMove, board.form.mitChartDelete1, board.form.mitCut1})
        m->Click();
    board.startup.services->colors = {0x111111};
    // The row colour command is ignored too, even with an answer queued.
    board.form.mitColorChange3->Click();
    EXPECT_EQ(ItemList.size(), 2u);
    EXPECT_FALSE(Modified);
    for (auto &row : ItemList)
        EXPECT_NE(row->FMemo->Color(), 0x111111u);
}

TEST(Commands, HelpSaysSoNamingTheFileWhenItIsMissingOrCannotBeShown)
{
    TCommandBoard board;
    TTestServices &services = *board.startup.services;
    // Looked up beside the program, not in the folder it was started from.
    const std::string file = board.startup.root + "program/Tarvold.chm";
    // No file yet: nothing is opened, and the message names the full path.
    board.form.mitContentsClick();
    EXPECT_TRUE(services.opened.empty());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find("見つかりません"), std::string::npos);
    EXPECT_NE(services.messages[0].find(file), std::string::npos);

    // The file exists now, but the shell open is set to fail, which gives a second message.
    WriteFileAtomically(file, "help");
    services.shellOpens = false;
    board.form.mitContentsClick();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_NE(services.messages[1].find("表示できません"), std::string::npos);
    EXPECT_NE(services.messages[1].find(file), std::string::npos);

    // With opening allowed, no new message appears and the path is handed to the shell.
    services.shellOpens = true;
    board.form.mitContentsClick();
    EXPECT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.opened.back(), file);
}
