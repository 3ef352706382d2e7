// The one reading of "&" in captions, and the places that read it: what a
// caption shows and underlines, what a screen reader names as the key, and
// which key presses the button.
#include "platform/core/AccessKeys.h"
#include "platform/kernel/Forms.h"
#include "platform/services/InputSimulation.h"
#include "platform/widgets/Button.h"
#include "tests/AccessibleTree.h"

#include <gtest/gtest.h>

TEST(AccessKeys, TheFirstSingleMarkNamesAWholeCharacterAndDoubledMarksAreText)
{
    struct TCase {
        const char *caption;
        const char *text;
        char32_t key;
        std::size_t keyAt;
    };
    const std::size_t none = std::string::npos;
    const TCase cases[] = {
        {"&OK", "OK", U'O', 0},
        {"開く(&O)...", "開く(O)...", U'O', 7},
        {"&表示", "表示", U'表', 0},
        {"設定(&設)", "設定(設)", U'設', 7},
        {"A&&B", "A&B", 0, none},
        {"&&&x", "&x", U'x', 1},
        {"&File &Edit", "File Edit", U'F', 0},
        {"End&", "End", 0, none},
        {"&", "", 0, none},
        {"", "", 0, none},
        {"a&\xE3\x81", "a\xE3\x81", 0xFFFD, 1},  // a character cut short
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.caption);
        const TAccessKeyCaption read = ReadAccessKeyCaption(c.caption);
        EXPECT_EQ(read.Text, c.text);
        EXPECT_EQ(read.Key, c.key);
        EXPECT_EQ(read.KeyAt, c.keyAt);
        EXPECT_EQ(StripAccelerators(c.caption), c.text);
        EXPECT_EQ(AccessKeyOf(c.caption), c.key);
    }
}

TEST(AccessKeys, AKeyThatIsNoLetterOrDigitIsNeverTakenForOne)
{
    EXPECT_TRUE(IsAccel('O', "&ok"));
    EXPECT_TRUE(IsAccel('2', "行&2"));
    EXPECT_FALSE(IsAccel('O', "A&&O"));
    // The first byte of "あ" (0xE3) was once read as the key.
    EXPECT_FALSE(IsAccel(0xE3, "&あ"));
}

// A screen reader names the key of a button whose key is not ASCII whole
// ("Alt+表", not a byte of it), and the ASCII ones upper case.
TEST(AccessKeys, AButtonTellsAScreenReaderItsWholeKey)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 120);
    auto *show = PlaceControl<TButton>(&form, 10, 10, 90, 25);
    show->SetCaption("&表示");
    auto *open = PlaceControl<TButton>(&form, 110, 10, 90, 25);
    open->SetCaption("開く(&o)");
    auto *plain = PlaceControl<TButton>(&form, 210, 10, 80, 25);
    plain->SetCaption("A&&B");
    form.Show();
    ASSERT_TRUE(SimulateActivation(form));
    using testing_support::AccessibleOf;
    EXPECT_EQ(AccessibleOf(*show)->text(QAccessible::Accelerator).toStdString(), "Alt+表");
    EXPECT_EQ(AccessibleOf(*open)->text(QAccessible::Accelerator).toStdString(), "Alt+O");
    EXPECT_EQ(AccessibleOf(*plain)->text(QAccessible::Accelerator).toStdString(), "");
    EXPECT_EQ(testing_support::AccName(*plain), "A&B");
    form.Hide();
}
