// A click into a form whose window is not active: the keyboard goes where the
// person clicked, whether the window system delivers the press before the
// window's activation (as it does with no window manager) or after it. An
// activation with no click into a control of the form, or after a click on a
// part that takes no focus, gives the keyboard back to the control that had it.
#include "platform/services/InputSimulation.h"

#include "platform/kernel/Forms.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Two counts, a note, a button, and a panel and a label, which take no focus.
struct TCountsForm {
    TForm form{nullptr};
    TEdit planned{nullptr};
    TEdit actual{nullptr};
    TMemo note{nullptr};
    TButton ok{nullptr};
    TPanel panel{nullptr};
    TLabel label{nullptr};

    TCountsForm()
    {
        form.SetBounds(0, 0, 320, 240);
        int top = 10;
        for (TControl *control : {static_cast<TControl *>(&planned), static_cast<TControl *>(&actual),
                                  static_cast<TControl *>(&note), static_cast<TControl *>(&ok),
                                  static_cast<TControl *>(&panel), static_cast<TControl *>(&label)}) {
            control->SetParent(&form);
            control->SetBounds(10, top, 150, 24);
            top += 32;
        }
        planned.SetText("0");
        actual.SetText("-5");
        ok.SetCaption("OK");
        label.SetCaption("予定数");
    }
    ~TCountsForm() { form.Hide(); }

    // The window active with the keyboard in 実績数, then another window
    // (a message) takes the activation away.
    bool KeyboardInActualThenWindowLeft()
    {
        if (!SimulateActivation(form))
            return false;
        actual.SetFocus();
        if (FocusedControl() != &actual)
            return false;
        SimulateApplicationDeactivation();
        return FocusedControl() != &actual;
    }
};

} // namespace

TEST(Forms, AClickIntoAFormThatIsNotActiveKeepsTheKeyboardWhateverOrderTheActivationComesIn)
{
    const std::pair<const char *, std::function<TWinControl &(TCountsForm &)>> targets[] = {
        {"a field", [](TCountsForm &f) -> TWinControl & { return f.planned; }},
        {"a note", [](TCountsForm &f) -> TWinControl & { return f.note; }},
        {"a button", [](TCountsForm &f) -> TWinControl & { return f.ok; }},
    };
    for (bool pressFirst : {true, false}) {
        for (const auto &[name, target] : targets) {
            SCOPED_TRACE(std::string(name) + (pressFirst ? ", the press before the activation" : ", the activation first"));
            TCountsForm f;
            TWinControl &clicked = target(f);
            ASSERT_TRUE(f.KeyboardInActualThenWindowLeft());
            if (pressFirst) {
                SimulateClick(clicked, TPoint{5, 5});
                ASSERT_TRUE(SimulateActivation(f.form));
            } else {
                ASSERT_TRUE(SimulateActivation(f.form));
                SimulateClick(clicked, TPoint{5, 5});
            }
            EXPECT_EQ(FocusedControl(), &clicked);
            EXPECT_EQ(f.form.ActiveControl(), &clicked);
            SimulateKey(VK_END);
            SimulateTyping("3");
            EXPECT_EQ(f.actual.Text(), "-5");
            EXPECT_EQ(f.planned.Text(), &clicked == &f.planned ? "03" : "0");
            // What the click chose is what the next activation gives back.
            SimulateApplicationDeactivation();
            ASSERT_TRUE(SimulateActivation(f.form));
            EXPECT_EQ(FocusedControl(), &clicked);
        }
    }
}

TEST(Forms, AnActivationWithoutAClickIntoAControlGivesTheKeyboardBackWhereItWas)
{
    const std::pair<const char *, std::function<void(TCountsForm &)>> ways[] = {
        {"no click", [](TCountsForm &) {}},
        {"a click on a panel", [](TCountsForm &f) { SimulateClick(f.panel, TPoint{5, 5}); }},
        {"a click on a label", [](TCountsForm &f) { SimulateClick(f.label, TPoint{2, 2}); }},
        {"a click on the form", [](TCountsForm &f) { SimulateClick(f.form, TPoint{300, 230}); }},
        {"a click on a disabled field", [](TCountsForm &f) {
             f.planned.SetEnabled(false);
             SimulateClick(f.planned, TPoint{5, 5});
         }},
    };
    for (const auto &[name, before] : ways) {
        SCOPED_TRACE(name);
        TCountsForm f;
        ASSERT_TRUE(f.KeyboardInActualThenWindowLeft());
        before(f);
        ASSERT_TRUE(SimulateActivation(f.form));
        EXPECT_EQ(FocusedControl(), &f.actual);
        EXPECT_EQ(f.form.ActiveControl(), &f.actual);
        SimulateKey(VK_END);
        SimulateTyping("1");
        EXPECT_EQ(f.actual.Text(), "-51");
        EXPECT_EQ(f.planned.Text(), "0");
    }
}
