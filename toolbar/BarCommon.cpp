/*
 * Helpers shared by the toolbar code. They cover UTF-8 text with "&" accelerator markers, shortcut
 * names, system settings read through SystemParameters, monitor rectangles, drawing text turned on
 * its side with an underlined accelerator, and answering a print message by painting into a given
 * canvas. The text helpers decode from the lead byte only and clamp at the string end, so a
 * cut-off sequence never reads past the text.
 */
#include "toolbar/BarCommon.h"

#include "platform/core/AccessKeys.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "platform/services/SystemParameters.h"

#include <algorithm>
#include <atomic>
#include <cwctype>

namespace {

// The byte length of the UTF-8 character starting at text[i].
size_t CharLength(const std::string &text, size_t i)
{
    auto c = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four. The min keeps a cut-off sequence inside the string, so a three-byte lead
    // as the final byte gives 1.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, text.size() - i);
}

char32_t DecodeAt(const std::string &text, size_t i)
{
    size_t n = CharLength(text, i);
    auto c = static_cast<unsigned char>(text[i]);
    if (n == 1)
        return c;
    // The mask keeps the payload bits of the lead byte (0x1F for two bytes, 0x0F for three, 0x07
    // for four), and each following byte adds six bits; for example 0xC3 0xA9 gives (0x03 << 6) |
    // 0x29 = 0xE9.
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

} // namespace

std::string StripAccelChars(const std::string &text) { return StripAccelerators(text); }

std::string EscapeAmpersands(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        // Each "&" is doubled, so it is shown literally instead of marking an accelerator.
        if (c == '&')
            out += '&';
        out += c;
    }
    return out;
}

std::string StripTrailingPunctuation(const std::string &text)
{
    // Only one suffix is removed, the colon first; a lone ":" and a bare "..." are kept unchanged.
    if (text.size() >= 2 && text.back() == ':')
        return text.substr(0, text.size() - 1);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0)
        return text.substr(0, text.size() - 3);
    return text;
}

// Returns the character after the last single "&", or 0 if there is none; "&File &Open" gives 'O'.
char32_t FindAccelChar(const std::string &text)
{
    char32_t found = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            if (i + 1 >= text.size())
                break;
            // "&&" is a literal ampersand and is skipped whole, so its second "&" marks nothing.
            if (text[i + 1] == '&') {
                i += 2;
                continue;
            }
            found = DecodeAt(text, i + 1);
            // Advancing by one lets the marked character be scanned as ordinary text next.
            ++i;
            continue;
        }
        i += CharLength(text, i);
    }
    return found;
}

char32_t FirstChar(const std::string &text) { return text.empty() ? 0 : DecodeAt(text, 0); }

bool SameCharIgnoringCase(char32_t a, char32_t b)
{
    return std::towupper(static_cast<wint_t>(a)) == std::towupper(static_cast<wint_t>(b));
}

int DivRoundAwayFromZero(int a, int b)
{
    // C++ division truncates toward zero, so a nonzero remainder moves the quotient one step away
    // from zero: 7/2 gives 3, then 4; -7/2 gives -3, then -4; 6/2 stays 3.
    int q = a / b;
    if (a % b != 0)
        q += ((a < 0) == (b < 0)) ? 1 : -1;
    return q;
}

int ReadMenuShowDelayFromRegistry()
{
    TRegistry registry;
    registry.SetRootKey(THKey::HKEY_CURRENT_USER);
    // A missing key or value gives 400; text longer than 32 characters or text that does not parse
    // gives 0.
    if (!registry.OpenKeyReadOnly("Control Panel/Desktop") || !registry.ValueExists("MenuShowDelay"))
        return 400;
    std::string value = registry.ReadString("MenuShowDelay");
    if (value.size() > 32)
        return 0;
    int result = 0;
    return TryStrToInt(value, result) ? result : 0;
}

int GetMenuShowDelay()
{
    const TSystemParameters &sp = SystemParameters();
    // Major versions below 4 always get 400, without looking at the registry.
    if (sp.VersionMajor < 4)
        return 400;
    int delay = sp.MenuShowDelay;
    if (!sp.MenuShowDelayKnown) {
        // Read once per process.
        static std::atomic<int> cached{-1};
        // -1 means not read yet. The registry result is clamped to 0 or more, so it can never look
        // unread. Two threads arriving together may both read the registry, and each stores its
        // result.
        int value = cached.load();
        if (value < 0) {
            value = std::max(0, ReadMenuShowDelayFromRegistry());
            cached.store(value);
        }
        delay = value;
    }
    return std::max(0, delay);
}

bool RunningVersion51OrLater()
{
    const TSystemParameters &sp = SystemParameters();
    // True for 5.1 and every later version such as 6.0; 5.0 gives false.
    return sp.VersionMajor > 5 || (sp.VersionMajor == 5 && sp.VersionMinor >= 1);
}

bool FlatMenusEnabled() { return RunningVersion51OrLater() && SystemParameters().FlatMenus; }

// Versions below 5 always show underlines; later ones show them only while KeyboardCues is false.
bool ShowAccelUnderlines() { return SystemParameters().VersionMajor < 5 || !SystemParameters().KeyboardCues; }

bool SoundEventAssigned(const std::string &name)
{
    const auto &assigned = SystemParameters().AssignedSoundEvents;
    return std::find(assigned.begin(), assigned.end(), name) != assigned.end();
}

TRect GetMonitorRectOfRect(const TRect &rect, bool workArea) { return MonitorRectOfRect(rect, workArea); }
TRect GetMonitorRectOfPoint(TPoint point, bool workArea) { return MonitorRectOfPoint(point, workArea); }

std::string ShortCutToText(int shortCut)
{
    // The low byte is the key code; bits 0x2000, 0x4000 and 0x8000 add Shift, Ctrl and Alt.
    int key = shortCut & 0xFF;
    std::string name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        name = std::string(1, static_cast<char>(key));
    else if (key >= 0x70 && key <= 0x87)
        name = "F" + std::to_string(key - 0x70 + 1);
    else {
        switch (key) {
        case 0x08: name = "BkSp"; break;
        case 0x09: name = "Tab"; break;
        case 0x0D: name = "Enter"; break;
        case 0x1B: name = "Esc"; break;
        case 0x20: name = "Space"; break;
        case 0x21: name = "PgUp"; break;
        case 0x22: name = "PgDn"; break;
        case 0x23: name = "End"; break;
        case 0x24: name = "Home"; break;
        case 0x25: name = "Left"; break;
        case 0x26: name = "Up"; break;
        case 0x27: name = "Right"; break;
        case 0x28: name = "Down"; break;
        case 0x2D: name = "Ins"; break;
        case 0x2E: name = "Del"; break;
        // Any other key gives an empty string, whatever modifiers are set.
        default: return {};
        }
    }
    std::string text;
    // Modifiers always come in the order Shift, Ctrl, Alt: 0x4000 | 'S' gives "Ctrl+S".
    if (shortCut & 0x2000)
        text += "Shift+";
    if (shortCut & 0x4000)
        text += "Ctrl+";
    if (shortCut & 0x8000)
        text += "Alt+";
    return text + name;
}

void DrawRotatedText(TCanvas &canvas, const std::string &text, const TRect &rect, unsigned flags)
{
    // The characters as shown, and which one the accelerator underlines.
    std::vector<std::string> chars;
    int accel = -1;
    for (size_t i = 0; i < text.size();) {
        size_t n = CharLength(text, i);
        std::string ch = text.substr(i, n);
        i += n;
        // With DT_NOPREFIX every "&" is kept as an ordinary character.
        if (ch == "&" && !(flags & DT_NOPREFIX)) {
            if (i >= text.size())
                break; // a final "&" marks nothing
            n = CharLength(text, i);
            std::string next = text.substr(i, n);
            i += n;
            // "&&" keeps one "&" and marks nothing; "&x" keeps x and marks its index.
            if (next != "&")
                accel = static_cast<int>(chars.size());
            chars.push_back(next);
            continue;
        }
        chars.push_back(ch);
    }
    auto join = [&](size_t count) {
        std::string s;
        for (size_t k = 0; k < count && k < chars.size(); ++k)
            s += chars[k];
        return s;
    };
    std::string shown = join(chars.size());
    int length = canvas.TextWidth(shown);
    // The turned text runs along the rectangle's height, so that is the length it must fit; one
    // character is never shortened.
    if ((flags & DT_END_ELLIPSIS) && length > rect.Height() && chars.size() > 1) {
        size_t keep = chars.size();
        // Under 3 pixels only the first character is kept, with no ellipsis.
        if (rect.Height() < 3) {
            keep = 1;
            shown = join(1);
        } else {
            // Characters are dropped from the end until the rest plus "..." fits, but at least one
            // is kept even if it still overflows.
            while (keep > 1 && canvas.TextWidth(join(keep) + "...") > rect.Height())
                --keep;
            shown = join(keep) + "...";
        }
        // An accelerator that was cut off gets no underline.
        if (accel >= static_cast<int>(keep))
            accel = -1;
        length = canvas.TextWidth(shown);
    }
    TTextMetric metrics = canvas.TextMetrics();
    // A cell one line high is centred across the width, and the text is drawn from the cell's
    // right edge.
    int left = rect.Left + (rect.Width() - metrics.tmHeight) / 2;
    int right = left + metrics.tmHeight;
    int top = (flags & DT_CENTER) ? rect.Top + (rect.Height() - length) / 2 : rect.Top;
    // The saved state undoes the clip and pen changes at the end.
    int saved = canvas.SaveDC();
    if (!(flags & DT_NOCLIP))
        canvas.IntersectClipRect(rect);
    canvas.RotatedTextOut(right, top, shown);
    if (accel >= 0 && !(flags & DT_HIDEPREFIX)) {
        // The underline runs along the turned text, just beyond its baseline.
        int from = top + canvas.TextWidth(join(static_cast<size_t>(accel)));
        int to = from + canvas.TextWidth(chars[static_cast<size_t>(accel)]);
        int x = right - metrics.tmAscent - 1;
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetColor(canvas.Font().Color());
        canvas.MoveTo(x, from);
        canvas.LineTo(x, to);
    }
    canvas.RestoreDC(saved);
}

void HandleWMPrint(TWinControl &window, TMessage &message, TPoint ncSize,
                   const std::function<void(TCanvas &)> &paintNonClient)
{
    // WParam carries the canvas pointer. With no canvas, or a hidden window under
    // PRF_CHECKVISIBLE, Result is left unchanged.
    auto *canvas = reinterpret_cast<TCanvas *>(message.WParam);
    auto flags = static_cast<unsigned>(message.LParam);
    if (!canvas || ((flags & PRF_CHECKVISIBLE) && !window.Visible()))
        return;
    int saved = canvas->SaveDC();
    if ((flags & PRF_NONCLIENT) && paintNonClient)
        paintNonClient(*canvas);
    // Client and child drawing is shifted by ncSize only when the non-client part was painted.
    TPoint origin = (flags & PRF_NONCLIENT) ? ncSize : TPoint{0, 0};
    if (flags & PRF_CLIENT) {
        canvas->SaveDC();
        TPoint org = canvas->WindowOrg();
        // Moving the window origin back by the offset makes client painting land that far inside
        // the canvas.
        canvas->SetWindowOrg(org.X - origin.X, org.Y - origin.Y);
        if (flags & PRF_ERASEBKGND)
            SendMessage(&window, WM_ERASEBKGND, 0, static_cast<LPARAM>(message.WParam));
        SendMessage(&window, WM_PRINTCLIENT, message.WParam, static_cast<LPARAM>(flags));
        // Restores the inner save made before the origin change.
        canvas->RestoreDC(-1);
    }
    if (flags & PRF_CHILDREN) {
        for (int i = 0; i < window.ControlCount(); ++i) {
            auto *child = dynamic_cast<TWinControl *>(window.Controls(i));
            if (!child || !child->Visible())
                continue;
            // Only visible child windows are painted, each at its own position plus the same
            // offset.
            child->PaintTo(*canvas, origin.X + child->Left(), origin.Y + child->Top());
        }
    }
    canvas->RestoreDC(saved);
    message.Result = 1;
}
