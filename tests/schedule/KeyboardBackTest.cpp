// Where the keys go: back to the control that had the keyboard (the form's
// active control) when a window over the main window closes, whatever the
// window did to the main window meanwhile (a report run disables it); and,
// after Alt alone in a dialog, not to the dialog's Esc.
#include "platform/core/SysUtils.h"
#include "platform/kernel/Timer.h"
#include "platform/services/InputSimulation.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Memo.h"
#include "tests/KeyInput.h"
#include "report/RpPrntr.h"
#include "schedule/Event.h"
#include "schedule/Head.h"
#include "schedule/Main.h"
#include "schedule/printing/Preview.h"
#include "schedule/printing/Print.h"
#include "tests/FakePrinters.h"
#include "tests/ModalScript.h"
#include "tests/TestSupport.h"
#include "tests/schedule/DocumentWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct TTwoRowWindow : TDocumentWindow {
    TScopedFakePrinters printers;
    std::string fontName;

    TTwoRowWindow()
    {
        EncodingStrSet = "UTF-8";
        form->SetBounds(0, 0, 900, 600);
        for (const char *caption : {"行A", "行B"}) {
            form->AddItem();
            ItemList.back()->FMemo->SetText(caption);
        }
        form->RedrawChart();
        fontName = CaptionA().Font().Name();
    }
    ~TTwoRowWindow() { form->Hide(); }

    TMemo &CaptionA() { return *ItemList[0]->FMemo; }

    // The window active, the keyboard at the end of 行A's caption.
    bool TypingInRowA()
    {
        if (!SimulateActivation(*form))
            return false;
        SimulateClick(CaptionA(), TPoint{5, 5});
        SimulateKey(VK_END);
        return FocusedControl() == &CaptionA();
    }

    // "abc" typed now lands at the end of 行A's caption, leaves the font
    // boxes alone, and the save stores it so.
    void ExpectTypingLandsInRowA()
    {
        ProcessMessages(); // the window system's answer to the activation asked for
        ASSERT_EQ(FocusedControl(), &CaptionA());
        SimulateTyping("abc");
        EXPECT_EQ(CaptionA().Text(), "行Aabc");
        EXPECT_EQ(CaptionA().Font().Name(), fontName);
        EXPECT_EQ(form->cmbFontName->Text(), fontName);
        const std::string path = dir.Path() + "typed.xml";
        ASSERT_TRUE(WriteXmlFile(*form, path));
        const std::string saved = testing_support::ReadBytes(path);
        EXPECT_NE(saved.find("<text>行Aabc</text>"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("abc</name>"), std::string::npos) << saved;
    }
};

// Runs `action` from the message loop once `ready` holds.
class TWhenReady {
public:
    TWhenReady(std::function<bool()> ready, std::function<void()> action)
        : ready_(std::move(ready)), action_(std::move(action))
    {
        timer_.SetInterval(2);
        timer_.OnTimer = [this](TObject *) {
            if (!ready_())
                return;
            timer_.SetEnabled(false);
            action_();
        };
        timer_.SetEnabled(true);
    }

private:
    TTimer timer_{nullptr};
    std::function<bool()> ready_;
    std::function<void()> action_;
};

} // namespace

// The report run disables the main window, which takes the keyboard from
// the caption; the preview, closed with Alt+X, gives it back there (not to
// the font name box, where "abc" once became part of the row's font).
TEST(KeyboardBack, TypingAfterThePreviewClosesLandsInTheCaptionThatHadTheKeyboard)
{
    TTwoRowWindow w;
    ASSERT_TRUE(w.TypingInRowA());
    std::unique_ptr<TWhenReady> closer;
    bool closed = false;
    w.form->PreviewShown = [&](TfrmPreview &preview) {
        closer = std::make_unique<TWhenReady>(
            [&preview] { return preview.pre1->Printer() && preview.pre1->Printer()->Prepared; },
            [&preview, &closed] {
                ASSERT_TRUE(SimulateActivation(preview));
                SimulateKey('X', ssAlt);
                closed = frmPreview == nullptr || !preview.Visible();
            });
    };
    w.form->mitPreviewClick();
    ASSERT_TRUE(closed);
    w.ExpectTypingLandsInRowA();
}

// 印刷 from its dialog, to "PDF": the dialog, the report's progress window
// and the disabled main window all pass; the keyboard is back in the caption.
TEST(KeyboardBack, TypingAfterAPrintLandsInTheCaptionThatHadTheKeyboard)
{
    TTwoRowWindow w;
    ASSERT_TRUE(w.TypingInRowA());
    const std::string pdf = w.dir.Path() + "rows.pdf";
    w.form->RunPrintDialog = [&](TCustomForm &form) {
        return testing_support::RunModalScript(form, [&] {
            auto &d = static_cast<TdlgPrint &>(form);
            d.cmbPrinterName->SetItemIndex(static_cast<int>(d.cmbPrinterName->Items().size()) - 1);
            d.cmbPrinterName->OnChange(d.cmbPrinterName);
            w.services->fileAnswers.push_back(TFileDialogAnswer{pdf, 1});
            SimulateClick(*d.btnOk, TPoint{5, 5});
        });
    };
    w.form->mitPrintClick();
    ASSERT_TRUE(FileExists(pdf));
    w.ExpectTypingLandsInRowA();
}

// A modal dialog cancelled with Esc gives the keyboard back as well.
TEST(KeyboardBack, TypingAfterADialogIsCancelledLandsInTheCaptionThatHadTheKeyboard)
{
    TTwoRowWindow w;
    ASSERT_TRUE(w.TypingInRowA());
    bool shown = false;
    testing_support::WhenDialogActive<TdlgEvent>([&](TdlgEvent &) {
        shown = true;
        SimulateKey(VK_ESCAPE);
    });
    w.form->mitEventClick();
    ASSERT_TRUE(shown);
    w.ExpectTypingLandsInRowA();
}

// イベント設定 shows no menu bar: Alt pressed and let go alone enters its
// window menu's keyboard mode, and the Esc after it only leaves that mode.
// The "2" typed into an event's name stays and the dialog stays open; Alt
// then a letter types the letter; Alt twice leaves the mode, so Esc then
// puts the cell back as usual. With nothing typed, Alt and Esc leave the
// dialog open; a plain Esc cancels it and the keys go to the row caption.
TEST(KeyboardBack, AltThenEscInTheEventGridOnlyLeavesTheWindowMenuMode)
{
    TTwoRowWindow w;
    TEvent review;
    review.EventDate = EncodeDate(2027, 4, 8);
    review.Marker = "▲";
    review.EventName = "レビュー1";
    review.FontName = w.fontName;
    review.FontSize = 9;
    ItemList[0]->FEvents.push_back(review);
    ASSERT_TRUE(w.TypingInRowA());
    using testing_support::Middle;

    bool typed = false;
    testing_support::WhenDialogActive<TdlgEvent>([&](TdlgEvent &d) {
        TMOStringGrid &grid = *d.grdEvent;
        SimulateClick(grid, Middle(grid.CellRect(3, 1)));
        ASSERT_TRUE(grid.Editor() && grid.Editor()->Visible());
        SimulateKey(VK_END);
        SimulateTyping("2");
        SimulateKey(VK_MENU);
        SimulateKey(VK_ESCAPE);
        EXPECT_EQ(grid.Editor()->Text(), "レビュー12");
        EXPECT_EQ(d.ModalResult(), mrNone);
        SimulateKey(VK_MENU);
        SimulateTyping("x");
        EXPECT_EQ(grid.Editor()->Text(), "レビュー12x");
        SimulateKey(VK_MENU);
        SimulateKey(VK_MENU);
        SimulateKey(VK_ESCAPE);
        EXPECT_EQ(grid.Editor()->Text(), "レビュー1");
        SimulateKey(VK_END);
        SimulateTyping("2");
        SimulateKey(VK_F10);
        SimulateKey(VK_ESCAPE);
        EXPECT_EQ(grid.Editor()->Text(), "レビュー12");
        typed = d.ModalResult() == mrNone && d.Visible();
        SimulateClick(*d.btnOk, TPoint{5, 5});
    });
    w.form->mitEventClick();
    ASSERT_TRUE(typed);
    ASSERT_EQ(ItemList[0]->FEvents.size(), 1u);
    EXPECT_EQ(ItemList[0]->FEvents[0].EventName, "レビュー12");

    bool stayed = false;
    testing_support::WhenDialogActive<TdlgEvent>([&](TdlgEvent &d) {
        SimulateKey(VK_MENU);
        SimulateKey(VK_ESCAPE);
        stayed = d.ModalResult() == mrNone && d.Visible();
        SimulateKey(VK_ESCAPE);
    });
    w.form->mitEventClick();
    EXPECT_TRUE(stayed);
    w.ExpectTypingLandsInRowA();
}
