// Where the keyboard goes when a window over the main window closes: back to
// the control that had it (the form's active control), whatever the window
// did to the main window meanwhile (a report run disables it).
#include "platform/core/SysUtils.h"
#include "platform/kernel/Timer.h"
#include "platform/services/InputSimulation.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Memo.h"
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
