/*
 * Drives the chart-setting dialog and checks what OK stores on the TChart, how the progress strip
 * looks and what the saved XML contains. Each test adds a bar through TDialogFixture and opens the
 * dialog with ShowChartSettingDialog. It passes a callback that gets the form and returns its
 * modal result. Simple cases set control values directly through Fill. Tests about focus, the
 * input method, Enter and typed dates use RunModalScript, which acts inside the modal loop so the
 * dialog's own key and focus handling runs.
 */
#include "schedule/ChartSetting.h"

#include "platform/kernel/QtControls.h"
#include "platform/services/InputSimulation.h"
#include "tests/InputMethodProbe.h"
#include "tests/ModalScript.h"
#include "tests/schedule/DialogFixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cmath>

namespace {

using testing_support::AskFocusedWindow;
using testing_support::RunModalScript;

// Shared by every test here; f holds the main form, the services double that records messages and
// colour requests, and the temporary home folder used for saved files.
struct ChartSettingTest : ::testing::Test {
    TDialogFixture f;
    // Fills the dialog as the person would and presses OK; returns the dialog's result.
    TModalResult Fill(TChart &chart, const std::string &planned, const std::string &actual,
                      TDateTime workStart = 0, TDateTime actualDate = 0)
    {
        // Stays mrNone unless the callback sets it, so a refused OK (one that shows a message)
        // comes back as mrNone rather than mrOk.
        TModalResult result = mrNone;
        ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
            auto &d = static_cast<TdlgChartSetting &>(form);
            d.edtYotei->TextEdited(planned);
            // The actual count is typed between a focus-in and a focus-out message because leaving
            // that field is what enables the date pickers, so the dates can only be set after
            // WM_KILLFOCUS.
            SendMessage(d.edtJisseki, WM_SETFOCUS);
            d.edtJisseki->TextEdited(actual);
            SendMessage(d.edtJisseki, WM_KILLFOCUS);
            // Zero means keep the picker as the dialog opened it, so a call with no dates relies
            // on the dialog's own defaults.
            if (workStart != 0)
                d.dtpChakushubi->SetDate(workStart);
            if (actualDate != 0)
                d.dtpJissekibi->SetDate(actualDate);
            d.btnOk->Click();
            // Read after Click so validation that keeps the dialog open is seen here.
            result = d.ModalResult();
            return result;
        });
        (void)chart;
        return result;
    }
    // A bar with work done, whose pickers are enabled: started 2024/01/08,
    // actual date 2024/01/20.
    TChart &AddBarInProgress(int yotei, int jisseki)
    {
        // One bar from StartDate + 1, three days long; the counts are set before the dialog opens
        // so its pickers start enabled. The fixed dates let the click helper aim at known
        // characters, such as the final 8 of 2024/01/08.
        TChart &chart = f.AddBar(StartDate + 1, 3);
        chart.FYotei = yotei;
        chart.FJisseki = jisseki;
        chart.FChakushubi = EncodeDate(2024, 1, 8);
        chart.FJissekibi = EncodeDate(2024, 1, 20);
        return chart;
    }
};

// Plan 3 and actual 2 give 2/3 = 66.666..., stored to two places as 66.67; the strip is the bar
// width times that rate, truncated, so a 90-pixel bar would get trunc(60.003) = 60.
TEST_F(ChartSettingTest, TwoOfThreeGiveTwoDecimalsAndAStripByRateInTheProgressColour)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    EXPECT_EQ(Fill(chart, "3", "2", StartDate + 1, StartDate + 2), mrOk);
    EXPECT_DOUBLE_EQ(static_cast<double>(chart.FRitsu), 66.67);
    ASSERT_TRUE(chart.FProgressBar);
    EXPECT_EQ(chart.FProgressBar->Color(), JissekiColor);
    EXPECT_EQ(chart.FProgressBar->WidthEx(), static_cast<int>(std::trunc(chart.FBar->WidthEx() * 66.67 / 100)));
    // The work-start date is stored as chosen, and the edit sets the global Modified flag.
    EXPECT_EQ(chart.FChakushubi, StartDate + 1);
    EXPECT_TRUE(Modified);
}

TEST_F(ChartSettingTest, RateIsCappedAtAHundredAndNothingPlannedCountsAsDone)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    // Nothing planned but work done counts as complete: the rate is 100 and the strip takes the
    // end colour instead of the progress colour.
    Fill(chart, "0", "5", StartDate + 1, StartDate + 2);
    EXPECT_EQ(chart.FRitsu, 100);
    ASSERT_TRUE(chart.FProgressBar);
    EXPECT_EQ(chart.FProgressBar->Color(), JissekiEndColor);
    // 5 done of 2 planned would be 250 percent; the stored rate stops at 100.
    Fill(chart, "2", "5", StartDate + 1, StartDate + 2);
    EXPECT_EQ(chart.FRitsu, 100);
    // 1 of 3 is 33.333..., rounded to two places as 33.33.
    EXPECT_EQ(AchievementRate(3, 1), 33.33L);
}

TEST_F(ChartSettingTest, AnActualCountOfZeroRemovesTheStripAndClearsTheDates)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    Fill(chart, "3", "2", StartDate + 1, StartDate + 2);
    // No dates are passed this time; an actual count of 0 removes the strip and clears the
    // work-start date and the rate that the first fill set.
    Fill(chart, "3", "0");
    EXPECT_FALSE(chart.FProgressBar);
    EXPECT_EQ(chart.FChakushubi, 0);
    EXPECT_EQ(chart.FRitsu, 0);
}

TEST_F(ChartSettingTest, WorkStartAfterTheActualDateOrANegativeCountIsRefusedAndStoresNothing)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    // The work start is five days after the start, but the actual date is only two days after it:
    // OK shows one message, returns mrNone and stores no count.
    EXPECT_EQ(Fill(chart, "3", "2", StartDate + 5, StartDate + 2), mrNone);
    ASSERT_EQ(f.services->messages.size(), 1u);
    EXPECT_EQ(f.services->messages[0].text, "着手日が実績日の後にあります.");
    EXPECT_EQ(chart.FJisseki, 0);
    // A negative actual count is refused too, adding the second message.
    EXPECT_EQ(Fill(chart, "3", "-2"), mrNone);
    // A negative plan adds the third message; the chart keeps its plan of 0 and has no strip.
    EXPECT_EQ(Fill(chart, "-3", "2", StartDate + 1, StartDate + 2), mrNone);
    ASSERT_EQ(f.services->messages.size(), 3u);
    EXPECT_EQ(f.services->messages[2].text, "値が小さすぎます。");
    EXPECT_EQ(chart.FYotei, 0);
    EXPECT_FALSE(chart.FProgressBar);
}

TEST_F(ChartSettingTest, PickersFollowTheActualCountAndCleanedCountsAreStored)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    // Opened without Fill so the picker state can be checked between the focus messages.
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        // A new bar has no actual count, so the work-start picker opens disabled; the actual-date
        // picker shows the last of the three days the bar covers from StartDate + 1.
        EXPECT_FALSE(d.dtpChakushubi->Enabled());
        EXPECT_EQ(d.dtpJissekibi->Date(), StartDate + 3);  // the shown end
        SendMessage(d.edtJisseki, WM_SETFOCUS);
        d.edtJisseki->TextEdited("1");
        SendMessage(d.edtJisseki, WM_KILLFOCUS);
        EXPECT_TRUE(d.dtpChakushubi->Enabled());
        // Characters that are not digits are dropped, so "12-3" is stored as 123.
        d.edtYotei->TextEdited("12-3");
        d.btnOk->Click();
        return d.ModalResult();
    });
    EXPECT_EQ(chart.FYotei, 123);
}

TEST_F(ChartSettingTest, GroupAndColourFollowEachOtherAndAnUnlistedGroupIsCleared)
{
    // Slot 1 has an empty name, and the combo lists only the two named groups. The bar's old group
    // is in neither, so no item starts selected.
    Groups[0] = {"設計", 0x80FFFF};
    Groups[1] = {"", 0x80FF80};
    Groups[2] = {"製造", 0xFFFF80};
    TChart &chart = f.AddBar(StartDate + 1, 3);
    chart.FGroup = "古い";
    // Queued answer for the colour dialog that the double click below opens; choosing a listed
    // group's colour puts that group's name in the combo.
    f.services->colorAnswers.push_back(0xFFFF80u);
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        EXPECT_EQ(d.cmbGroup->Items().size(), 2u);
        EXPECT_EQ(d.cmbGroup->ItemIndex(), -1);
        d.cmbGroup->ChosenInWindow(0, "設計");
        EXPECT_EQ(d.pnlChartColor->Color(), 0x80FFFFu);
        SendMessage(d.pnlChartColor, WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(2, 2));
        EXPECT_EQ(d.cmbGroup->Text(), "製造");
        d.btnOk->Click();
        return d.ModalResult();
    });
    // OK stores the group and the bar colour, and also updates the main form's background swatch.
    EXPECT_EQ(chart.FGroup, "製造");
    EXPECT_EQ(chart.FBar->Color(), 0xFFFF80u);
    EXPECT_EQ(f.main->pnlBgColor->Color(), 0xFFFF80u);
}

// A document may give a bar a system colour: the dialog starts at the colour shown.
TEST_F(ChartSettingTest, TheColourSwatchOfASystemColourOpensTheDialogAtTheColourShown)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    // clWindow is a system colour constant, not RGB. The dialog must be asked with ColorToRGB of
    // it, and kColorDialogOk (OK with no new choice) stores that converted value on the bar.
    chart.FBar->SetColor(clWindow);
    f.services->colorAnswers.push_back(testing_support::kColorDialogOk);
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        d.pnlChartColor->OnDblClick(d.pnlChartColor);
        d.btnOk->Click();
        return d.ModalResult();
    });
    ASSERT_EQ(f.services->colorRequests.size(), 1u);
    EXPECT_EQ(f.services->colorRequests[0], ColorToRGB(clWindow));
    EXPECT_EQ(chart.FBar->Color(), ColorToRGB(clWindow));
}

// The counts and dates keep the input method out and ask for digits, the
// texts let it in; counts typed in full-width digits are taken.
TEST_F(ChartSettingTest, CountsAndDatesKeepTheInputMethodOutAndTakeFullWidthDigits)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        // The lambda runs while the dialog is in its modal loop, so AskFocusedWindow reports the
        // input-method state of the window that really has focus.
        return RunModalScript(d, [&] {
            d.edtYotei->SetFocus();
            EXPECT_FALSE(AskFocusedWindow().enabled);
            EXPECT_TRUE(AskFocusedWindow().PrefersNumbers());
            // Full-width digits and a full-width comma; the stored plan of 1200 shows both are
            // converted.
            SimulateTyping("１，２００");
            d.edtJisseki->SetFocus();
            EXPECT_FALSE(AskFocusedWindow().enabled);
            SimulateTyping("５");
            // Focus leaves the actual count first so that leaving it enables the work-start
            // picker; the ASSERT checks that focus really reached it.
            d.edtYotei->SetFocus(); // leaving 実績数 enables the dates
            d.dtpChakushubi->SetFocus();
            ASSERT_EQ(FocusedControl(), d.dtpChakushubi);
            EXPECT_FALSE(AskFocusedWindow().enabled);
            EXPECT_TRUE(AskFocusedWindow().PrefersNumbers());
            // Both memos take free text, so the input method stays on and no digit preference is
            // asked.
            for (TMemo *memo : {d.memText, d.memBikou}) {
                memo->SetFocus();
                EXPECT_TRUE(AskFocusedWindow().enabled);
                EXPECT_FALSE(AskFocusedWindow().PrefersNumbers());
            }
            SimulateClick(*d.btnOk, TPoint{5, 5});
        });
    });
    EXPECT_EQ(chart.FYotei, 1200);
    EXPECT_EQ(chart.FJisseki, 5);
}

// Enter in 内容 and 備考 types a new line and leaves the dialog open; OK keeps
// both lines, and the document keeps them as CR LF lines.
TEST_F(ChartSettingTest, EnterInTheTextAndTheRemarksTypesANewLine)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        return RunModalScript(d, [&] {
            for (TMemo *memo : {d.memText, d.memBikou}) {
                // Clicked rather than focused by code, so the caret is placed as a person would
                // place it; Enter must go into the memo and not to the default OK button.
                SimulateClick(*memo, TPoint{5, 5});
                SimulateTyping("A1");
                SimulateKey(VK_RETURN);
                SimulateTyping("xyz");
                EXPECT_EQ(d.ModalResult(), mrNone);
                EXPECT_TRUE(d.Visible());
                EXPECT_EQ(FocusedControl(), memo);
            }
            SimulateClick(*d.btnOk, TPoint{5, 5});
        });
    });
    // The line break is kept as CR LF in the caption and remarks, and is written unchanged inside
    // the XML elements.
    EXPECT_EQ(chart.FBar->Caption(), "A1\r\nxyz");
    EXPECT_EQ(chart.FBikou, "A1\r\nxyz");
    const std::string path = f.home.File("lines.xml");
    ASSERT_TRUE(WriteXmlFile(*f.main, path));
    const std::string bytes = testing_support::ReadBytes(path);
    EXPECT_NE(bytes.find("<text>A1\r\nxyz</text>"), std::string::npos);
    EXPECT_NE(bytes.find("A1\r\nxyz</bikou>"), std::string::npos);
}

// Enter presses the focused button: on キャンセル it throws away what was
// typed; in the group list it presses OK, the default button. (Enter in a
// number field moves to the next field.)
TEST_F(ChartSettingTest, EnterPressesTheFocusedButtonAndInTheGroupListTheDefaultOne)
{
    TChart &chart = f.AddBar(StartDate + 1, 3);
    // Runs twice on the same bar: once ending on the cancel button, once on the group combo.
    for (bool onCancel : {true, false}) {
        TModalResult result = mrNone;
        ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
            auto &d = static_cast<TdlgChartSetting &>(form);
            // The script's result is kept so the outcome can be checked after the dialog closes.
            return result = RunModalScript(d, [&] {
                ASSERT_TRUE(testing_support::TabTo(*d.edtYotei));
                SimulateTyping("8");
                // Enter in the plan field moves focus to the actual count instead of closing the
                // dialog.
                SimulateKey(VK_RETURN);
                ASSERT_EQ(FocusedControl(), d.edtJisseki);
                ASSERT_TRUE(testing_support::TabTo(onCancel ? static_cast<TWinControl &>(*d.btnCancel)
                                                            : *d.cmbGroup));
                // The focused button becomes the one Enter presses; with focus in the combo, OK is
                // the active button.
                EXPECT_EQ(d.btnCancel->Active(), onCancel);
                EXPECT_EQ(d.btnOk->Active(), !onCancel);
                SimulateKey(VK_RETURN);
            });
        });
        EXPECT_EQ(result, onCancel ? mrCancel : mrOk) << onCancel;
        // Cancel leaves the bar's plan at 0, while OK stores the 8 typed.
        EXPECT_EQ(chart.FYotei, onCancel ? 0 : 8) << onCancel;
    }
}

// A click in the middle of a character of a date picker's shown text, as the
// person aims at a part of the date.
void ClickDateCharacter(TDateTimePicker &picker, int index)
{
    // Finds the line edit inside the picker's widget and scans x from the left. The nearest cursor
    // position flips from index to index + 1 about halfway across character index, so the loop
    // stops near that character's middle.
    QWidget *box = picker.Link()->Widget();
    auto *text = box->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    const int middle = text->height() / 2;
    int x = 0;
    while (x < text->width() && text->cursorPositionAt(QPoint(x, middle)) <= index)
        ++x;
    // Mapped from the line edit into the box's coordinates, which is where the click point is
    // given.
    const QPoint at = text->mapTo(box, QPoint(x, middle));
    SimulateClick(picker, TPoint{at.x(), at.y()});
}

// One click on a part of a date (day, month) and the digits typed replace it.
TEST_F(ChartSettingTest, DigitsTypedAfterOneClickOnAPartOfADateReplaceThatPart)
{
    TChart &chart = AddBarInProgress(2, 1);
    TModalResult answer = mrNone;
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        return answer = RunModalScript(d, [&] {
            ClickDateCharacter(*d.dtpChakushubi, 8);  // 2024/01/[0]8
            // Two digits fill the day part, giving 15.
            SimulateTyping("15");
            ClickDateCharacter(*d.dtpJissekibi, 6);  // 2024/0[1]/20
            // One digit in the month part gives 03.
            SimulateTyping("3");
            ClickDateCharacter(*d.dtpJissekibi, 0);  // [2]024/03/20
            // Four digits in the year give 2025; the month already set stays 03.
            SimulateTyping("2025");
            SimulateClick(*d.btnOk, TPoint{5, 5});
        });
    });
    EXPECT_EQ(answer, mrOk);
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", chart.FChakushubi), "2024/01/15");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", chart.FJissekibi), "2025/03/20");
}

// A date typed from its year as eight digits is the date OK stores, and the
// document keeps it; Enter presses OK with a part typed only halfway taken.
TEST_F(ChartSettingTest, ADateTypedAsEightDigitsIsStoredAsTyped)
{
    TChart &chart = AddBarInProgress(3, 2);
    TModalResult answer = mrNone;
    ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
        auto &d = static_cast<TdlgChartSetting &>(form);
        return answer = RunModalScript(d, [&] {
            ClickDateCharacter(*d.dtpChakushubi, 1);  // 2[0]24/01/08
            // Clicked in the year; the eight digits run on through month and day, so the whole
            // date becomes 2023/12/25.
            SimulateTyping("20231225");
            // The picker is a single Tab stop, so Tab moves straight to the actual-date picker.
            SimulateKey(VK_TAB);
            ASSERT_EQ(FocusedControl(), d.dtpJissekibi);
            ClickDateCharacter(*d.dtpJissekibi, 9);  // 2024/01/2[0]
            SimulateTyping("3");  // a second digit could follow
            // Enter presses OK while the day part is still waiting for a second digit; the lone 3
            // is taken as day 03.
            SimulateKey(VK_RETURN);
        });
    });
    EXPECT_EQ(answer, mrOk);
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", chart.FChakushubi), "2023/12/25");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", chart.FJissekibi), "2024/01/03");
    const std::string path = f.home.File("typed.xml");
    ASSERT_TRUE(WriteXmlFile(*f.main, path));
    // The saved XML writes the date as yyyy/mm/dd.
    EXPECT_NE(testing_support::ReadBytes(path).find("<chakushubi>2023/12/25</chakushubi>"), std::string::npos);
}

// Leaving 実績数 with a count enables the dates; Tab (and Enter, which moves
// on from a count) goes on to 着手日 all the same, then through 実績日 to
// グループ, each date one stop; Shift+Tab comes back the same way.
TEST_F(ChartSettingTest, TabAndEnterReachTheDatesThatLeavingTheActualCountEnabled)
{
    f.AddBar(StartDate + 1, 3);
    // The same path with Tab and with Enter; SCOPED_TRACE labels any failure with the key used.
    for (int moveOn : {VK_TAB, VK_RETURN}) {
        SCOPED_TRACE(moveOn == VK_TAB ? "Tab" : "Enter");
        ShowChartSettingDialog(*f.main, [&](TCustomForm &form) {
            auto &d = static_cast<TdlgChartSetting &>(form);
            return RunModalScript(d, [&] {
                ASSERT_EQ(FocusedControl(), d.edtYotei);
                ASSERT_FALSE(d.dtpChakushubi->Enabled());
                SimulateTyping("10");
                SimulateKey(moveOn);
                ASSERT_EQ(FocusedControl(), d.edtJisseki);
                SimulateTyping("4");
                // The work-start picker was disabled when this key was pressed, yet the move is
                // expected to land on it, because leaving the count with 4 enables it.
                SimulateKey(moveOn);
                EXPECT_EQ(FocusedControl(), d.dtpChakushubi);
                SimulateKey(VK_TAB);
                EXPECT_EQ(FocusedControl(), d.dtpJissekibi);
                SimulateKey(VK_TAB);
                EXPECT_EQ(FocusedControl(), d.cmbGroup);
                SimulateKey(VK_TAB, ssShift);
                EXPECT_EQ(FocusedControl(), d.dtpJissekibi);
                SimulateKey(VK_TAB, ssShift);
                EXPECT_EQ(FocusedControl(), d.dtpChakushubi);
                SimulateKey(VK_TAB, ssShift);
                EXPECT_EQ(FocusedControl(), d.edtJisseki);
                // Closes the dialog by setting its result directly, since nothing is checked
                // afterwards.
                d.SetModalResult(mrCancel);
            });
        });
    }
}

} // namespace
