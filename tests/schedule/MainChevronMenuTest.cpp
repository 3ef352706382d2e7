// The 編集 toolbar's chevron menu in a narrowed main window: every way out of
// the menu (Escape, a click elsewhere, a second click on the chevron, a
// command chosen) ends menu mode, so that the other toolbars light under the
// pointer again and a click on the menu bar opens its menu.
#include "MainFixture.h"
#include "ToolbarClicks.h"

#include "platform/services/InputSimulation.h"
#include "toolbar/BarPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace testing_main;

namespace {

struct TNarrowBoard {
    TStartup startup;
    TfrmMain form{nullptr, "", false};
    bool active = false;
    TNarrowBoard()
    {
        // Narrow enough that the 編集 toolbar keeps one button and its chevron.
        form.SetBounds(0, 0, 400, 600);
        active = SimulateActivation(form);
        ProcessMessages();
    }
    ~TNarrowBoard()
    {
        // A menu left open by a failing check goes.
        for (int i = 0; i < 2 && ShownMenu(); ++i)
            SimulateKey(VK_ESCAPE);
        form.Hide();
    }

    TBarView &EditView() { return form.tlbEdit->View(); }
    bool InMenuMode() { return (EditView().State() & vsModal) != 0; }
    TPoint Chevron() { return ItemCentre(*form.tlbEdit, form.tlbEdit->ChevronItem()); }
    bool ChevronShown()
    {
        EditView().EnsureLayout();
        const TBarItemViewer *chevron = EditView().Find(form.tlbEdit->ChevronItem());
        return chevron && chevron->Show() && form.tlbEdit->ChevronItem()->Enabled();
    }
    // The centre of an item's button in the open chevron menu, in the menu's coordinates.
    TPoint InChevronMenu(const TBarCustomItem *item)
    {
        TBarPopupWindow *popup = EditView().OpenPopup();
        if (!popup)
            return TPoint{-1, -1};
        popup->View()->EnsureLayout();
        const TBarItemViewer *viewer = popup->View()->Find(item);
        if (!viewer || !viewer->Show())
            return TPoint{-1, -1};
        const TRect r = viewer->BoundsRect();
        const TPoint nc = popup->GetNCSize();
        return TPoint{nc.X + (r.Left + r.Right) / 2, nc.Y + (r.Top + r.Bottom) / 2};
    }
    void ClickChevron()
    {
        SimulateMousePress(*form.tlbEdit, Chevron());
        SimulateMouseRelease(*form.tlbEdit, Chevron());
    }
    // A click on a title of the menu bar.
    void ClickMenuBarTitle(const std::string &caption)
    {
        std::optional<TShownMenu> bar = ShownMenuBar(form);
        ASSERT_TRUE(bar);
        for (const TShownMenuItem &title : bar->Items)
            if (title.Caption == caption) {
                const TRect &r = title.Bounds;
                SimulateClick(form, form.ScreenToClient(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
                return;
            }
        FAIL() << "no title " << caption;
    }
    // Whether the 新規作成 button of the ファイル toolbar lights under the pointer.
    bool FileToolbarAnswersThePointer()
    {
        SimulateMouseMove(*form.tlbFile, ItemCentre(*form.tlbFile, form.btnNew));
        ProcessMessages();
        const TBarItemViewer *lit = form.tlbFile->View().Selected();
        const bool answers = lit && lit->Item() == form.btnNew;
        SimulateMouseMove(form, TPoint{300, 400});
        return answers;
    }
    // The caption of the first item of the menu up now, closing it.
    std::string FirstItemOfShownMenu()
    {
        std::optional<TShownMenu> menu = ShownMenu();
        if (!menu || menu->Items.empty())
            return "";
        for (int i = 0; i < 2 && ShownMenu(); ++i)
            SimulateKey(VK_ESCAPE);
        return menu->Items.front().Caption;
    }
};

// How the chevron menu was left, and what the window answered afterwards.
struct TWayOut {
    bool menuOpened = false;
    bool inMenuModeAfter = true;
    bool popupAfter = true;
    bool fileToolbarAnswers = false;
    // The first item of a menu that the way out opened ("" for none).
    std::string menuOnLeaving;
    std::string menuAfterClickOnFile;
};

// Opens the chevron menu, leaves it with `leave`, then tries the ファイル
// toolbar and the ファイル title, all inside one script, so that a menu mode
// left running cannot hold the test. The pauses let the loops a step ends
// return before the next step looks.
TWayOut LeaveTheChevronMenu(TNarrowBoard &board, const std::function<void()> &leave, bool clickFileAfter = true)
{
    TWayOut out;
    Script script;
    script.Add([&] { SimulateMousePress(*board.form.tlbEdit, board.Chevron()); });
    script.Add([&] { SimulateMouseRelease(*board.form.tlbEdit, board.Chevron()); });
    script.Add([&] {
        out.menuOpened = board.EditView().OpenPopup() != nullptr;
        leave();
    });
    script.AddPause(30);
    script.Add([&] {
        out.menuOnLeaving = board.FirstItemOfShownMenu();
        out.inMenuModeAfter = board.InMenuMode();
        out.popupAfter = board.EditView().OpenPopup() != nullptr;
        out.fileToolbarAnswers = board.FileToolbarAnswersThePointer();
    });
    script.AddPause(30);
    if (clickFileAfter) {
        script.Add([&] { board.ClickMenuBarTitle("ファイル(&F)"); });
        script.AddPause(30);
        script.Add([&] { out.menuAfterClickOnFile = board.FirstItemOfShownMenu(); });
    }
    EXPECT_TRUE(script.Run());
    EXPECT_FALSE(board.InMenuMode());
    return out;
}

} // namespace

TEST(MainChevronMenu, EscapeEndsMenuModeSoThatTheToolbarsAndTheMenuBarAnswerThePointer)
{
    TNarrowBoard board;
    ASSERT_TRUE(board.active);
    ASSERT_TRUE(board.ChevronShown());
    const TWayOut out = LeaveTheChevronMenu(board, [] { SimulateKey(VK_ESCAPE); });
    EXPECT_TRUE(out.menuOpened);
    EXPECT_FALSE(out.inMenuModeAfter);
    EXPECT_FALSE(out.popupAfter);
    EXPECT_EQ(out.menuOnLeaving, "");
    EXPECT_TRUE(out.fileToolbarAnswers);
    EXPECT_EQ(out.menuAfterClickOnFile, "新規作成(&N)");
}

// A click on ファイル while the chevron menu is open closes the menu and opens
// the File menu at once; a second click on the chevron closes its menu.
TEST(MainChevronMenu, AClickOnTheMenuBarOrOnTheChevronAgainEndsMenuMode)
{
    TNarrowBoard board;
    ASSERT_TRUE(board.active);
    ASSERT_TRUE(board.ChevronShown());
    const TWayOut onFile = LeaveTheChevronMenu(board, [&] { board.ClickMenuBarTitle("ファイル(&F)"); }, false);
    EXPECT_TRUE(onFile.menuOpened);
    EXPECT_EQ(onFile.menuOnLeaving, "新規作成(&N)");
    EXPECT_FALSE(onFile.inMenuModeAfter);
    EXPECT_TRUE(onFile.fileToolbarAnswers);

    const TWayOut again = LeaveTheChevronMenu(board, [&] { board.ClickChevron(); });
    EXPECT_TRUE(again.menuOpened);
    EXPECT_FALSE(again.inMenuModeAfter);
    EXPECT_FALSE(again.popupAfter);
    EXPECT_TRUE(again.fileToolbarAnswers);
    EXPECT_EQ(again.menuAfterClickOnFile, "新規作成(&N)");
}

// 項目の挿入, chosen from the chevron menu, inserts a row once; menu mode is over.
TEST(MainChevronMenu, ACommandChosenFromTheChevronMenuRunsOnceAndEndsMenuMode)
{
    TNarrowBoard board;
    ASSERT_TRUE(board.active);
    ASSERT_TRUE(board.ChevronShown());
    board.form.AddItem();
    ASSERT_EQ(ItemList.size(), 1u);
    const TBarCustomItem *insert = board.form.tlbEdit->Items()->GetItem(1);
    TPoint at{-1, -1};
    const TWayOut out = LeaveTheChevronMenu(board, [&] {
        at = board.InChevronMenu(insert);
        if (TBarPopupWindow *popup = board.EditView().OpenPopup()) {
            SimulateMouseMove(*popup, at);
            SimulateClick(*popup, at);
        }
    });
    EXPECT_TRUE(out.menuOpened);
    EXPECT_NE(at, (TPoint{-1, -1})) << "項目の挿入 is in the chevron menu";
    EXPECT_EQ(ItemList.size(), 2u);
    EXPECT_FALSE(out.inMenuModeAfter);
    EXPECT_TRUE(out.fileToolbarAnswers);
    EXPECT_EQ(out.menuAfterClickOnFile, "新規作成(&N)");
}
