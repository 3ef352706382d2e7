/*
 * Drives toolbar menu mode and popup menus through simulated input and checks when commands run,
 * how Esc, Alt, F1, outside presses, hiding and focus changes end or unwind menu mode, and how
 * popups are placed, animated, hinted and scrolled. Each test builds a Host, whose constructor
 * fills a two-menu item tree, puts a test bar and a press target on an activated form, and turns
 * menu animation off. A Script queues steps that run one after another, so later steps can act
 * while an earlier step's menu loop is still running; pauses give timers and activation time to be
 * handled. Commands and presses log into Host::log, with a suffix when a popup or the modal state
 * was still present, so an entry without it shows menu mode had ended first.
 */
#include "ToolbarHost.h"
#include "tests/toolbar/StepScript.h"

#include "platform/kernel/Application.h"
#include "platform/services/InputSimulation.h"
#include "platform/core/Menus.h"
#include "platform/core/Services.h"
#include "platform/services/SystemParameters.h"
#include "platform/kernel/WindowEffects.h"
#include "toolbar/BarAnim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// A control that records the presses it gets.
class PressTarget : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::function<void()> OnPress;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        TCustomControl::MouseDown(button, shift, x, y);
        // Reports the press only after the base handler has run; with no callback set, the control
        // records nothing.
        if (OnPress)
            OnPress();
    }
};

// Appends a new item with the caption to parent and returns it. With submenu, the HasSubmenu bit
// is added to the item's existing style rather than replacing it. No click handler is set here:
// callers attach one to the items that should log.
TBarCustomItem *AddItem(TBarCustomItem &parent, const std::string &caption, bool submenu = false)
{
    auto *item = new TBarCustomItem;
    item->SetCaption(caption);
    if (submenu)
        item->SetItemStyle(item->ItemStyle() | HasSubmenu);
    parent.Add(item);
    return item;
}

// Rows of the File menu, in order: Recent (0, a submenu holding first.xml), Open (1), Cut (2),
// Copy (3), Paste (4). The row numbers passed to PopupRowCentre and the Down-key counts in the
// tests follow this order.
struct Host {
    // Declared first, so it is destroyed after every other member; the tests change
    // SystemParameters while a Host is alive.
    TScopedSystemParameters parameters;
    // Declared before form, so members being destroyed in reverse order keeps the item tree alive
    // while the form and the bar built on it are torn down.
    TBarRootItem root;
    // Pointers into the tree under root, kept so the tests can compare selections and set hints,
    // shortcuts and help contexts.
    TBarCustomItem *file, *open, *recent, *first, *cut, *copy, *paste;
    TForm form{nullptr};
    TTestBar *bar;
    PressTarget *other;
    // Caption of each command that ran, or "press" for the press target, in the order they
    // happened.
    std::vector<std::string> log;

    Host()
    {
        // Off, so that a drop shows at once and the step after the press finds the popup; the
        // animation tests turn it back on.
        SystemParameters().MenuAnimation = false;
        file = AddItem(root, "&File", true);
        recent = AddItem(*file, "&Recent", true);
        first = AddItem(*recent, "first.xml");
        open = AddItem(*file, "&Open");
        cut = AddItem(*file, "&Cut");
        copy = AddItem(*file, "&Copy");
        paste = AddItem(*file, "&Paste");
        AddItem(*AddItem(root, "&Edit", true), "&Undo");
        // Only these leaf commands log. File, Recent and Edit are submenu titles, and Undo gets no
        // handler, so nothing in the Edit menu logs.
        for (TBarCustomItem *item : {open, first, cut, copy, paste})
            item->OnClick = [this, item](TObject *) {
                // Every popup is gone and menu mode is over when a command runs.
                bool clean = !bar->View().OpenPopup() && !(bar->View().State() & vsModal);
                // The check is made at the moment the command runs, so a test expecting a plain
                // caption shows that the popups were gone and the modal state had ended before
                // OnClick.
                log.push_back(item->Caption() + (clean ? "" : " (menus still open)"));
            };
        form.SetBounds(100, 100, 400, 300);
        bar = new TTestBar(&form, &root);
        bar->SetParent(&form);
        bar->SetBounds(0, 0, 400, 24);
        // Placed at y=200, below the 24-pixel bar, as a target that is neither the bar nor one of
        // its popups.
        other = PlaceControl<PressTarget>(&form, 0, 200, 100, 50);
        other->OnPress = [this] {
            bool clean = !bar->View().OpenPopup() && !(bar->View().State() & vsModal);
            log.push_back(std::string("press") + (clean ? "" : " (menus still open)"));
        };
        // The form must be active for the simulated keys to reach it; several tests activate it
        // again because the platform activates each popup it shows.
        SimulateActivation(form);
    }
    // The top-level popup dropped from the bar, or nullptr when none is open; submenus hang off
    // that popup's own view.
    TBarPopupWindow *FilePopup() { return bar->View().OpenPopup(); }
    // Follows each open submenu down to the deepest view. With nothing open it returns the bar's
    // own view, which is how the tests tell how many levels an Esc left open.
    TBarView *Innermost()
    {
        TBarView *v = &bar->View();
        while (v->OpenViewerView())
            v = v->OpenViewerView();
        return v;
    }
};

} // namespace

using BoundHost = Host;

TEST(BarMenuMode, AClickedItemRunsOnceAfterEveryPopupHasGone)
{
    BoundHost h;
    // MenuCommand is listed as an assigned sound event, so that choosing a command has a sound to
    // play.
    SystemParameters().AssignedSoundEvents = {"MenuCommand"};
    size_t soundsBefore = PlayedSounds().size();
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        // An ASSERT inside a step only returns from that step's lambda; the script goes on, and
        // the checks after Run report the outcome.
        ASSERT_NE(h.FilePopup(), nullptr);
        SimulateMouseRelease(*h.bar, h.bar->CentreOf(0));
    });
    script.Add([&] {
        ASSERT_NE(h.FilePopup(), nullptr); // the first release keeps the menu open
        TPoint p = PopupRowCentre(*h.FilePopup(), 1);
        // The pointer is moved onto the row before the click, as a real pointer would be.
        SimulateMouseMove(*h.FilePopup(), p);
        SimulateClick(*h.FilePopup(), p);
    });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(h.log, std::vector<std::string>{"&Open"});
    EXPECT_EQ(h.bar->View().OpenPopup(), nullptr);
    // A command chosen from a popup plays its sound when one is set.
    ASSERT_EQ(PlayedSounds().size(), soundsBefore + 1);
    EXPECT_EQ(PlayedSounds().back(), "MenuCommand");
}

TEST(BarMenuMode, EscClosesOneLevelAndAltEndsWithoutACommand)
{
    BoundHost h;
    Script script;
    TBarView *levelsAfterEsc = nullptr;
    bool recentOpen = false, firstSelected = false;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    // After a drop by the pointer, the first Down lands on row 0.
    script.Add([&] { SimulateKey(VK_DOWN); });   // selects "Recent"
    script.Add([&] { SimulateKey(VK_RIGHT); });  // opens its submenu
    script.Add([&] {
        // A view deeper than the File popup's means the Recent submenu is open.
        recentOpen = h.Innermost() != h.FilePopup()->View();
        // Opened from the keyboard: its first item is selected.
        TBarItemViewer *selected = h.Innermost()->Selected();
        firstSelected = selected && selected->Item() == h.first;
        SimulateKey(VK_ESCAPE);
    });
    script.Add([&] {
        // Captured between Esc and Alt: it is the File popup's view if Esc closed one level, and
        // the bar's view if Esc closed everything.
        levelsAfterEsc = h.Innermost();
        SimulateKey(VK_MENU);
    });
    EXPECT_TRUE(script.Run());
    EXPECT_TRUE(recentOpen);
    EXPECT_TRUE(firstSelected);
    ASSERT_NE(levelsAfterEsc, nullptr);
    EXPECT_NE(levelsAfterEsc, &h.bar->View()); // the File menu was still open after Esc
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    EXPECT_EQ(h.bar->View().OpenPopup(), nullptr);
    EXPECT_TRUE(h.log.empty());
}

// A menu the pointer dropped from a toolbar has no toolbar to go back to: Esc
// ends menu mode, so that the pointer reaches the other windows again. A
// menu dropped from the keyboard goes back to its button, and a second Esc
// ends menu mode.
TEST(BarMenuMode, EscInAMenuThePointerDroppedEndsMenuModeAndInAKeyboardDropGoesBackToItsButton)
{
    BoundHost h;
    TBarView &view = h.bar->View();
    bool droppedByPointer = false, modalAfterEsc = true;
    bool droppedByKeys = false, modalAfterFirstEsc = false, openAfterFirstEsc = true;
    TBarItemViewer *selectedAfterFirstEsc = nullptr;
    // The test platform activates every window it shows, the menus too: the
    // form is activated again, so that the keys go to it as on a desktop (a
    // step that waits for that runs the next steps meanwhile: a pause follows).
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        droppedByPointer = h.FilePopup() != nullptr;
        SimulateKey(VK_ESCAPE);
    });
    script.AddPause(20);
    script.Add([&] {
        // Read after the pause: Esc in the menu the pointer dropped must already have ended the
        // modal state.
        modalAfterEsc = view.State() & vsModal;
        SimulateActivation(h.form);
    });
    script.AddPause(20);
    script.Add([&] {
        // The File button is selected before the loop starts, so the loop has a button to carry
        // out.
        view.Select(view.Viewers(0), false);
        view.EnterModalLoop(2); // the keyboard carries out the selected button: its menu drops
    });
    script.Add([&] {
        droppedByKeys = h.FilePopup() != nullptr;
        SimulateActivation(h.form);
    });
    script.AddPause(20);
    script.Add([&] { SimulateKey(VK_ESCAPE); });
    script.AddPause(20);
    script.Add([&] {
        modalAfterFirstEsc = view.State() & vsModal;
        openAfterFirstEsc = h.FilePopup() != nullptr;
        // Compared with Viewers(0) below: the first Esc returns the selection to the button the
        // menu dropped from instead of clearing it.
        selectedAfterFirstEsc = view.Selected();
        SimulateKey(VK_ESCAPE);
    });
    EXPECT_TRUE(script.Run());
    EXPECT_TRUE(droppedByPointer);
    EXPECT_FALSE(modalAfterEsc);
    EXPECT_TRUE(droppedByKeys);
    EXPECT_TRUE(modalAfterFirstEsc);
    EXPECT_FALSE(openAfterFirstEsc);
    EXPECT_EQ(selectedAfterFirstEsc, view.Viewers(0));
    EXPECT_FALSE(view.State() & vsModal);
    EXPECT_TRUE(h.log.empty());
}

// A press that comes with the Esc (before the menu loop has returned, while
// the toolbar still holds the pointer) reaches its own target, not the
// toolbar.
TEST(BarMenuMode, APressThatComesWithTheEscReachesItsTarget)
{
    BoundHost h;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        // Both inputs come in one step, so the click is queued while the loop that Esc ends is
        // still running; a log entry of "press" without the suffix shows it was handled after menu
        // mode ended.
        SimulateKey(VK_ESCAPE);
        SimulateClick(*h.other, TPoint{10, 10});
    });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(h.log, std::vector<std::string>{"press"});
    EXPECT_FALSE(h.bar->View().State() & vsModal);
}

TEST(BarMenuMode, EnterRunsTheSelectedItemOnce)
{
    BoundHost h;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateKey(VK_DOWN); });
    script.Add([&] { SimulateKey(VK_DOWN); }); // "Open"
    // Enter carries out the selected Open; the single log entry shows it ran once.
    script.Add([&] { SimulateKey(VK_RETURN); });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(h.log, std::vector<std::string>{"&Open"});
}

TEST(BarMenuMode, AcceleratorsRunAUniqueMatchAndCycleDuplicates)
{
    BoundHost h;
    Script script;
    std::vector<TBarCustomItem *> selected;
    int beepsBefore = MessageBeepCount();
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    // Cut and Copy both take C. The first C selects Cut and the second moves on to Copy, and
    // neither press runs a command; P matches only Paste, so it runs at once.
    script.Add([&] { SimulateKey('C'); });
    script.Add([&] {
        selected.push_back(h.Innermost()->Selected()->Item());
        SimulateKey('C');
    });
    script.Add([&] {
        selected.push_back(h.Innermost()->Selected()->Item());
        SimulateKey('Z'); // matches nothing: a beep
    });
    script.Add([&] { SimulateKey('P'); });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(selected, (std::vector<TBarCustomItem *>{h.cut, h.copy}));
    EXPECT_EQ(MessageBeepCount(), beepsBefore + 1);
    EXPECT_EQ(h.log, std::vector<std::string>{"&Paste"});
}

TEST(BarMenuMode, APressOutsideEndsMenuModeAndThenReachesItsTarget)
{
    BoundHost h;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    // A single click outside, with no Esc first: the press ends menu mode and is then delivered to
    // the other control.
    script.Add([&] { SimulateClick(*h.other, TPoint{10, 10}); });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(h.log, std::vector<std::string>{"press"});
    EXPECT_FALSE(h.bar->View().State() & vsModal);
}

TEST(BarPopupPlacement, RightAlignedDropsLineUpWithTheButtonsRightEdge)
{
    Host h;
    TBarView &view = h.bar->View();
    TRect button = view.Viewers(0)->BoundsRect();
    // Bottom-right corner of the File button in screen coordinates; the popup's top is expected on
    // the button's bottom edge.
    TPoint buttonRight = view.ClientToScreen(TPoint{button.Right, button.Bottom});
    for (bool rightAligned : {false, true}) {
        SystemParameters().MenuDropRightAligned = rightAligned;
        // Selecting the button and then firing the submenu timer by hand drops the menu without a
        // menu loop, so the test runs straight through.
        view.Select(view.Viewers(0), true);
        ASSERT_TRUE(view.SubmenuTimerElapsed(false));
        TBarPopupWindow *popup = view.OpenPopup();
        EXPECT_EQ(popup->Top(), buttonRight.Y);
        // Right-aligned, the popup's right edge meets the button's right edge. Otherwise its left
        // edge meets the button's left: a button spanning 0 to 40 in view coordinates gives
        // buttonRight.X minus 40, the screen X of 0.
        if (rightAligned)
            EXPECT_EQ(popup->Left() + popup->Width(), buttonRight.X);
        else
            EXPECT_EQ(popup->Left(), buttonRight.X - button.Width());
        // Closed before the next round, so each setting gets a fresh drop.
        view.CloseChildPopup();
        EXPECT_EQ(view.OpenPopup(), nullptr);
    }
}

TEST(BarPopupShowing, OnlyTheFirstMouseDropOfAToolbarAndNoKeyboardDropAnimates)
{
    Host h;
    // Host turns animation off; it is turned on here so that the first drop can animate.
    SystemParameters().MenuAnimation = true;
    TBarView &view = h.bar->View();
    view.Select(view.Viewers(0), true);
    ASSERT_TRUE(view.SubmenuTimerElapsed(false));
    EXPECT_TRUE(PopupAnimationRunning());
    view.CloseChildPopup();
    EXPECT_FALSE(PopupAnimationRunning()); // freeing the popup ends its animation
    // Once a dropdown of this toolbar has closed, the next shows at once.
    view.Select(view.Viewers(1), true);
    ASSERT_TRUE(view.SubmenuTimerElapsed(false));
    EXPECT_FALSE(PopupAnimationRunning());
    view.CloseChildPopup();
    // Entering menu mode clears that; a drop from the keyboard (first item
    // selected) is never animated.
    view.SetState(view.State() & ~vsDropDownClosed);
    view.Select(view.Viewers(0), false);
    ASSERT_TRUE(view.SubmenuTimerElapsed(true));
    EXPECT_FALSE(PopupAnimationRunning());
    view.CloseChildPopup();
}

// Before it animates, the popup is asked (BARWM_POPUPSHOW with 1); an answer
// other than 0 shows it at once.
TEST(BarPopupShowing, APopupThatRefusesTheAnimationShowsAtOnce)
{
    Host h;
    SystemParameters().MenuAnimation = true;
    int asked = 0;
    bool refuse = true;
    // Acts only on BARWM_POPUPSHOW with WParam 1. While refuse is set, it sets the result to 1 and
    // returns true, so the message goes no further. Otherwise it sets the result to 0 and returns
    // false, so the message goes on.
    TScopedMessageHook hook([&](TMessageTarget *, TMessage &m) {
        if (m.Msg != BARWM_POPUPSHOW || m.WParam != 1)
            return false;
        ++asked;
        m.Result = refuse ? 1 : 0;
        return refuse;
    });
    TBarView &view = h.bar->View();
    view.Select(view.Viewers(0), true);
    ASSERT_TRUE(view.SubmenuTimerElapsed(false));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(PopupAnimationRunning());
    EXPECT_NE(view.OpenPopup(), nullptr);
    view.CloseChildPopup();
    // Cleared, so the second drop is not shown at once just because the first one closed; this
    // time only the hook's answer decides.
    view.SetState(view.State() & ~vsDropDownClosed);
    refuse = false;
    view.Select(view.Viewers(1), true);
    ASSERT_TRUE(view.SubmenuTimerElapsed(false));
    // The question is asked again for this drop, so the count reaches 2.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(PopupAnimationRunning());
    view.CloseChildPopup();
}

TEST(BarMenuMode, AnotherWindowBecomingActiveEndsMenuModeWithoutACommand)
{
    BoundHost h;
    TForm elsewhere(nullptr);
    elsewhere.SetBounds(500, 300, 200, 100);
    Script script;
    bool wasOpen = false;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        wasOpen = h.FilePopup() != nullptr;
        // Activating another form while the File menu is open must end menu mode, close the popup
        // and run nothing.
        SimulateActivation(elsewhere);
    });
    EXPECT_TRUE(script.Run());
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    EXPECT_EQ(h.bar->View().OpenPopup(), nullptr);
    EXPECT_TRUE(h.log.empty());
}

namespace {
// Installed in place of the services for one test. It records the page of each help request,
// ignores the first argument and reports success. pages is not owned and must outlive the
// services.
struct HelpServices : TServices {
    std::vector<std::string> *pages;
    explicit HelpServices(std::vector<std::string> *p) : pages(p) {}
    bool ShowHelp(const std::string &, const std::string &page) override
    {
        pages->push_back(page);
        return true;
    }
};
} // namespace

TEST(BarMenuMode, F1EndsMenuModeWithTheHelpOfTheSelectedItem)
{
    BoundHost h;
    std::vector<std::string> pages;
    TScopedServices services(std::make_unique<HelpServices>(&pages));
    // Only Open gets a help context. Recent keeps none, so the first F1 must do nothing and leave
    // menu mode running.
    h.open->SetHelpContext(42);
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateKey(VK_DOWN); });
    script.Add([&] { SimulateKey(VK_F1); }); // "Recent" has no help: nothing
    script.Add([&] { SimulateKey(VK_DOWN); });
    // F1 on Open asks for page "42", the help context as text, and ends menu mode without running
    // the command.
    script.Add([&] { SimulateKey(VK_F1); });
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(pages, std::vector<std::string>{"42"});
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    EXPECT_TRUE(h.log.empty());
}

TEST(BarMenuMode, TheRootWindowHidingEndsMenuMode)
{
    BoundHost h;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    // Hiding the bar while its menu is open must close the popups and end the loop.
    script.Add([&] { h.bar->Hide(); });
    EXPECT_TRUE(script.Run());
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    EXPECT_EQ(h.bar->View().OpenPopup(), nullptr);
    EXPECT_TRUE(h.log.empty());
}

TEST(BarMenuMode, ThePointerIsHeldWhileMenusAreOpenAndAPressOnAnotherWindowReachesIt)
{
    BoundHost h;
    TForm elsewhere(nullptr);
    elsewhere.SetBounds(600, 100, 200, 120);
    auto *target = PlaceControl<PressTarget>(&elsewhere, 10, 10, 100, 50);
    int presses = 0;
    target->OnPress = [&] { ++presses; };
    elsewhere.Show();
    bool heldInside = false;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        // Read while the File menu is open, inside the loop, so it shows that the bar holds the
        // pointer during menu mode.
        heldInside = HoldsPointer(*h.bar);
        // Under the grab the press first comes to the bar; menu mode ends and
        // hands it to the window that is really under the pointer.
        SimulateClick(*target, TPoint{20, 20});
    });
    EXPECT_TRUE(script.Run());
    EXPECT_TRUE(heldInside);
    EXPECT_FALSE(HoldsPointer(*h.bar));
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    // Exactly one press: the press was handed on to the target once, and not kept by the bar.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(h.log.empty());
}

TEST(BarMenuMode, LosingThePointerEndsMenuModeWithoutACommand)
{
    BoundHost h;
    TForm elsewhere(nullptr);
    elsewhere.SetBounds(600, 100, 200, 120);
    elsewhere.Show();
    bool wasOpen = false;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] {
        wasOpen = h.FilePopup() != nullptr;
        // Another window taking the pointer from the bar must end menu mode without a command.
        GrabPointer(elsewhere);
    });
    // A step that does nothing, so the script does not end right after the grab.
    script.Add([] {});
    EXPECT_TRUE(script.Run());
    // Released after the script, so that the grab does not outlast the test.
    ReleasePointer(elsewhere);
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(h.bar->View().State() & vsModal);
    EXPECT_EQ(h.bar->View().OpenPopup(), nullptr);
    EXPECT_TRUE(h.log.empty());
}

TEST(BarMenuMode, HoveredRowsShowTheirHintAfterThePauseWhereHintsAreAskedFor)
{
    BoundHost h;
    // The hint pause belongs to the application, so it is saved and restored. At 20 ms, the 100 ms
    // pauses below are well past it.
    int savedPause = Application().HintPause();
    Application().SetHintPause(20);
    // Text before the bar is the short hint, shown with the shortcut appended; text after it is
    // the long hint, read through Application().Hint().
    h.open->SetHint("Open a file|Opens a schedule from disk");
    h.open->SetShortCut('O' | scCtrl);
    // This option lets the Open row show a hint window; Cut does not get it.
    h.open->SetOptions(broShowHint);
    h.cut->SetHint("Cut|Moves the bar to the clipboard");
    std::string shownOnOpen, longOnOpen, shownOnCut, longOnCut;
    bool stillModal = false;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseMove(*h.FilePopup(), PopupRowCentre(*h.FilePopup(), 1)); });
    script.AddPause(100);
    script.Add([&] {
        shownOnOpen = Application().ShownHint();
        longOnOpen = Application().Hint();
        // A menu row without the option shows no hint window, only the long hint.
        SimulateMouseMove(*h.FilePopup(), PopupRowCentre(*h.FilePopup(), 2));
    });
    script.AddPause(100);
    script.Add([&] {
        shownOnCut = Application().ShownHint();
        longOnCut = Application().Hint();
        stillModal = (h.bar->View().State() & vsModal) != 0;
        // A press outside ends menu mode, which must clear both hints checked below.
        SimulateClick(*h.other, TPoint{5, 5});
    });
    EXPECT_TRUE(script.Run());
    Application().SetHintPause(savedPause);
    EXPECT_EQ(shownOnOpen, "Open a file (Ctrl+O)");
    EXPECT_EQ(longOnOpen, "Opens a schedule from disk");
    EXPECT_EQ(shownOnCut, "");
    EXPECT_EQ(longOnCut, "Moves the bar to the clipboard");
    EXPECT_TRUE(stillModal);
    // Leaving menu mode clears both.
    EXPECT_EQ(Application().Hint(), "");
    EXPECT_EQ(Application().ShownHint(), "");
    EXPECT_FALSE(h.bar->View().State() & vsModal);
}

TEST(BarMenuMode, ViewerHintsComeFromTheHintOrTheCaptionAndEndWithTheShortCut)
{
    TBarRootItem root;
    auto add = [&](const std::string &caption) {
        auto *item = new TBarCustomItem;
        item->SetCaption(caption);
        root.Add(item);
        return item;
    };
    TBarCustomItem *open = add("&Open...");
    open->SetShortCut('O' | scCtrl);
    TBarCustomItem *save = add("&Save\tCtrl+S");
    save->SetHint("Save the file|Writes the schedule");
    TBarCustomItem *recent = add("&Recent");
    recent->SetItemStyle(recent->ItemStyle() | HasSubmenu);
    TBarCustomItem *split = add("&Print");
    split->SetItemStyle(split->ItemStyle() | HasSubmenu | SubmenuOnArrowOnly);
    TBarCustomItem *quiet = add("&Quiet");
    quiet->SetOptions(broNoAutoHint);
    TAction vetoing, renaming;
    vetoing.OnHint = [](std::string &, bool &canShow) { canShow = false; };
    renaming.OnHint = [](std::string &hint, bool &) { hint = "renamed " + hint; };
    TBarCustomItem *vetoed = add("");
    vetoed->SetAction(&vetoing);
    vetoed->SetCaption("Vetoed");
    TBarCustomItem *renamed = add("");
    renamed->SetAction(&renaming);
    renamed->SetCaption("Renamed:");
    // A view over the root, built with null arguments and no bar around it; it gives one viewer
    // per item, so their hints can be read directly.
    TBarView view(nullptr, nullptr, &root, nullptr, false, false, false);
    std::vector<std::string> hints;
    for (int i = 0; i < view.ViewerCount(); ++i)
        hints.push_back(view.Viewers(i)->GetViewerHint());
    // Open loses its ampersand and trailing dots and gains Ctrl+O from its shortcut. Save uses the
    // short part of its hint, with the shortcut taken from the text after the tab. Recent, a plain
    // submenu, and Quiet, with broNoAutoHint, give none. Print, whose submenu opens from its arrow
    // only, keeps its caption. Vetoed's action forbids the hint, and Renamed's action rewrites it
    // after the colon is dropped.
    EXPECT_EQ(hints, (std::vector<std::string>{"Open (Ctrl+O)", "Save the file (Ctrl+S)", "", "Print", "", "",
                                               "renamed Renamed"}));
    // The setting applies to the whole application, so it is turned back on for the later tests.
    Application().SetHintShortCuts(false);
    EXPECT_EQ(view.Viewers(0)->GetViewerHint(), "Open");
    Application().SetHintShortCuts(true);
}

TEST(BarMenuMode, RestingOnASubmenuRowOpensItAfterTheDelayThroughThePopupsTimer)
{
    BoundHost h;
    // While the pointer rests on a submenu row, the submenu opens only after this delay.
    SystemParameters().MenuShowDelay = 40;
    bool openAtOnce = true, openLater = false;
    // The opening comes as the popup window's timer message, through the dispatcher.
    int openTimerMessages = 0;
    // Counts timer messages with the id 9000 that reach the File popup; returning false lets each
    // one go on to be handled.
    int hook = AddMessageHook([&](TMessageTarget *target, TMessage &message) {
        if (message.Msg == WM_TIMER && message.WParam == 9000 && target == h.FilePopup())
            ++openTimerMessages;
        return false;
    });
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseMove(*h.FilePopup(), PopupRowCentre(*h.FilePopup(), 0)); });
    script.Add([&] {
        // Checked in the step right after the move, before the delay can have run out.
        openAtOnce = h.FilePopup()->View()->OpenPopup() != nullptr;
    });
    script.AddPause(150);
    script.Add([&] {
        openLater = h.FilePopup()->View()->OpenPopup() != nullptr;
        SimulateKey(VK_MENU);
    });
    EXPECT_TRUE(script.Run());
    RemoveMessageHook(hook);
    EXPECT_FALSE(openAtOnce);
    EXPECT_TRUE(openLater);
    // Exactly one timer message: the submenu opened through the popup's timer, once, and not on
    // the move itself.
    EXPECT_EQ(openTimerMessages, 1);
    EXPECT_FALSE(h.bar->View().State() & vsModal);
}

TEST(BarMenuMode, ALongSubmenuScrollsWithTheWheelAndAChosenRowRunsOnce)
{
    BoundHost h;
    SystemParameters().MenuShowDelay = 0;
    // Sixty more items make Recent 61 rows long, so the submenu is expected to show a down arrow
    // and to scroll.
    for (int i = 1; i <= 60; ++i) {
        TBarCustomItem *item = AddItem(*h.recent, "Item " + std::to_string(i));
        item->OnClick = [&h, item](TObject *) { h.log.push_back(item->Caption()); };
    }
    TBarPopupWindow *recent = nullptr;
    int offsetBefore = -1, offsetAfter = -1;
    bool arrow = false;
    Script script;
    script.Add([&] { SimulateMousePress(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateMouseRelease(*h.bar, h.bar->CentreOf(0)); });
    script.Add([&] { SimulateKey(VK_DOWN); });  // "Recent"
    script.Add([&] { SimulateKey(VK_RIGHT); }); // its submenu
    script.Add([&] {
        recent = h.FilePopup()->View()->OpenPopup();
        // If the submenu did not open, the remaining steps do nothing, and the ASSERT after Run
        // reports it.
        if (!recent)
            return;
        arrow = recent->View()->ShowDownArrow();
        offsetBefore = recent->View()->ScrollOffset();
        SimulateMouseMove(*recent, PopupRowCentre(*recent, 5));
    });
    script.AddPause(30); // the move is taken before the wheel turns
    script.Add([&] {
        if (recent)
            SimulateWheel(*recent, PopupRowCentre(*recent, 5), -120);
    });
    script.Add([&] {
        if (!recent)
            return;
        offsetAfter = recent->View()->ScrollOffset();
        // The click comes after the scroll offset is read, so the check below also covers choosing
        // a row in a scrolled list.
        SimulateClick(*recent, PopupRowCentre(*recent, 10));
    });
    EXPECT_TRUE(script.Run());
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(arrow);
    EXPECT_EQ(offsetBefore, 0);
    EXPECT_GT(offsetAfter, 0);
    ASSERT_EQ(h.log.size(), 1u);
    EXPECT_EQ(h.log[0], "Item 10"); // the row is the tenth item: "first.xml" is row 0
    EXPECT_FALSE(h.bar->View().State() & vsModal);
}
