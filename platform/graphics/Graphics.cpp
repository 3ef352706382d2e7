/*
 * Provides rectangle helpers, colour lookup, the font, pen and brush value objects, the
 * device-independent part of the canvas, and the bitmap. Font, pen and brush setters call Changed
 * only when a value really changes, and Changed fires OnChange so an owner can react. The canvas
 * keeps its drawing state in state_: pen position, window and viewport origins, and an optional
 * clip in device coordinates. SaveDC and RestoreDC push and pop whole copies of that state.
 * DrawText, DrawEdge and DrawFrameControl are built from lower-level calls such as FillRect,
 * ExtTextOut, Polygon and InvertRect, which a concrete canvas like TQtCanvas provides. TBitmap
 * owns a Qt image and creates, on first use, a canvas that paints on it.
 */
#include "platform/graphics/Graphics.h"

#include "platform/core/AccessKeys.h"
#include "platform/graphics/QtCanvas.h"
#include "platform/core/Services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

// ---------------------------------------------------------------- geometry

void InflateRect(TRect &rect, int dx, int dy)
{
    // Negative dx or dy shrink the rectangle. Each side moves by the full amount, so dx = 2 makes
    // it 4 wider.
    rect.Left -= dx;
    rect.Top -= dy;
    rect.Right += dx;
    rect.Bottom += dy;
}

void OffsetRect(TRect &rect, int dx, int dy)
{
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
}

// On an empty overlap the result is zeroed and false is returned, so a caller that ignores the
// return value still gets an empty rectangle. Example: (0,0,10,10) and (5,5,20,20) give
// (5,5,10,10).
bool IntersectRect(TRect &result, const TRect &a, const TRect &b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) {
        result = {};
        return false;
    }
    result = r;
    return true;
}

bool PtInRect(const TRect &rect, TPoint point)
{
    // Left and top edges are inside and right and bottom edges are outside, so (10,5) is not in
    // (0,0,10,10).
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

bool IsRectEmpty(const TRect &rect)
{
    return rect.IsEmpty();
}

// Multiplies in 64 bits, then divides the magnitudes and rounds halves away from zero, with the
// sign applied afterwards. A zero divisor yields -1. Example: MulDiv(5,3,2) gives (15+1)/2 = 8,
// and MulDiv(-5,3,2) gives -8.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long product = static_cast<long long>(a) * b;
    long long half = std::llabs(static_cast<long long>(c)) / 2;
    bool negative = (product < 0) != (c < 0);
    long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -q : q);
}

// ---------------------------------------------------------------- colours

TColor ColorToRGB(TColor color)
{
    // A colour whose top byte marks a system colour is resolved through GetSysColor, using the low
    // byte as the index. Any other colour just loses its top byte.
    if ((color & 0xFF000000u) == clSystemColor)
        return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFFu;
}

TColor GetSysColor(int index)
{
    // The top byte of whatever the services return is masked off, so the result is a plain RGB
    // value.
    return Services().SystemColor(index) & 0x00FFFFFFu;
}

// ---------------------------------------------------------------- font, pen, brush

TFont::TFont() = default;

// Copies every value, including pixelsPerInch_, but not OnChange, and fires no notification.
TFont::TFont(const TFont &other)
    : name_(other.name_), height_(other.height_), pixelsPerInch_(other.pixelsPerInch_), color_(other.color_),
      style_(other.style_), charset_(other.charset_), pitch_(other.pitch_)
{
}

// Unlike Assign, this takes the other font's pixelsPerInch_ and raw height. The target keeps its
// own OnChange, which fires once.
TFont &TFont::operator=(const TFont &other)
{
    if (this != &other) {
        name_ = other.name_;
        height_ = other.height_;
        pixelsPerInch_ = other.pixelsPerInch_;
        color_ = other.color_;
        style_ = other.style_;
        charset_ = other.charset_;
        pitch_ = other.pitch_;
        Changed();
    }
    return *this;
}

// Keeps this font's pixelsPerInch_ and, when the two resolutions differ, carries over the point
// size rather than the pixel height. Example: a 10 pt font stored as -13 at 96 ppi, assigned into
// a 120 ppi font, becomes -MulDiv(10, 120, 72) = -17.
void TFont::Assign(const TFont &other)
{
    if (this == &other)
        return;
    name_ = other.name_;
    height_ = other.pixelsPerInch_ == pixelsPerInch_ ? other.height_
                                                     : -MulDiv(other.Size(), pixelsPerInch_, 72);
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    Changed();
}

// Interns font names so that each font holds a pointer into one process-wide set. Elements of an
// unordered_set keep their address when it rehashes, so the returned pointers stay valid. The
// mutex serialises insertions from different threads.
const std::string *TFont::SharedName(const std::string &name)
{
    static std::mutex lock;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    return &*names.insert(name).first;
}

void TFont::SetName(const std::string &name)
{
    // Compares by content, so setting the same name again fires no change.
    if (name != *name_) {
        name_ = SharedName(name);
        Changed();
    }
}
// height_ is stored negative, and Size turns it back into points through MulDiv. Example: -13 at
// 96 ppi gives 10.
int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }
// Converts points to a negative pixel height at this font's resolution. Example: 10 pt at 96 ppi
// is -13.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }
void TFont::SetHeight(int height) { if (height != height_) { height_ = height; Changed(); } }
void TFont::SetColor(TColor color) { if (color != color_) { color_ = color; Changed(); } }
void TFont::SetStyle(TFontStyles style) { if (style != style_) { style_ = style; Changed(); } }
void TFont::SetCharset(int charset) { if (charset != charset_) { charset_ = charset; Changed(); } }
void TFont::SetPitch(TFontPitch pitch) { if (pitch != pitch_) { pitch_ = pitch; Changed(); } }
// Each setter reaches this only after its value has actually changed.
void TFont::Changed() { if (OnChange) OnChange(); }

bool TFont::SameAs(const TFont &o) const
{
    // pixelsPerInch_ takes no part, so fonts of equal height at different resolutions compare
    // equal. Names compare by content, not by pointer.
    return *name_ == *o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

const std::vector<TFontSubstitute> &FontSubstitutes()
{
    // Built once on first use; a static local is initialised only once, even with concurrent first
    // calls.
    static const std::vector<TFontSubstitute> table = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"MS UI Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
    };
    return table;
}

std::string SubstituteFontName(const std::string &name)
{
    // Exact, case-sensitive, linear match. A name that is not in the table is returned unchanged.
    for (const TFontSubstitute &substitute : FontSubstitutes())
        if (name == substitute.Name)
            return substitute.Family;
    return name;
}

void TPen::Assign(const TPen &o)
{
    // Fires Changed even when nothing differs, unlike the setters.
    color_ = o.color_;
    width_ = o.width_;
    style_ = o.style_;
    mode_ = o.mode_;
    Changed();
}
void TPen::SetColor(TColor color) { if (color != color_) { color_ = color; Changed(); } }
void TPen::SetWidth(int width) { if (width != width_) { width_ = width; Changed(); } }
void TPen::SetStyle(TPenStyle style) { if (style != style_) { style_ = style; Changed(); } }
void TPen::SetMode(TPenMode mode) { if (mode != mode_) { mode_ = mode; Changed(); } }
bool TPen::SameAs(const TPen &o) const
{
    return color_ == o.color_ && width_ == o.width_ && style_ == o.style_ && mode_ == o.mode_;
}

void TBrush::Assign(const TBrush &o)
{
    // Fires Changed even when nothing differs, unlike the setters.
    color_ = o.color_;
    style_ = o.style_;
    bitmap_ = o.bitmap_;
    Changed();
}
void TBrush::SetColor(TColor color) { if (color != color_) { color_ = color; Changed(); } }
void TBrush::SetStyle(TBrushStyle style) { if (style != style_) { style_ = style; Changed(); } }
// Fires Changed on every call, even when the same bitmap is set again.
void TBrush::SetBitmap(std::shared_ptr<const TBitmap> bitmap) { bitmap_ = std::move(bitmap); Changed(); }
bool TBrush::SameAs(const TBrush &o) const
{
    // Bitmaps compare by pointer, not by pixels.
    return color_ == o.color_ && style_ == o.style_ && bitmap_ == o.bitmap_;
}

// ---------------------------------------------------------------- canvas: state

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int x, int y)
{
    state_.PenPos = {x, y};
}

TPoint TCanvas::LogicalToDevice(TPoint p) const
{
    // Device = logical - WindowOrg + ViewportOrg. Example: with WindowOrg (10,0) and ViewportOrg
    // (0,5), the point (15,5) maps to (5,10).
    return {p.X - state_.WindowOrg.X + state_.ViewportOrg.X, p.Y - state_.WindowOrg.Y + state_.ViewportOrg.Y};
}

TRect TCanvas::LogicalToDevice(const TRect &r) const
{
    TPoint a = LogicalToDevice(r.TopLeft());
    // Only the origin shifts, so width and height are kept.
    return {a.X, a.Y, a.X + r.Width(), a.Y + r.Height()};
}

TRect TCanvas::DeviceToLogical(const TRect &r) const
{
    // The exact inverse of LogicalToDevice for rectangles.
    int dx = state_.WindowOrg.X - state_.ViewportOrg.X;
    int dy = state_.WindowOrg.Y - state_.ViewportOrg.Y;
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

void TCanvas::IntersectClipRect(const TRect &rect)
{
    // The clip is stored in device coordinates, so later origin changes do not move it. With no
    // clip yet, the rectangle becomes the clip as it is. An empty intersection stores a zero
    // rectangle.
    TRect device = LogicalToDevice(rect);
    if (state_.Clip) {
        TRect common;
        IntersectRect(common, *state_.Clip, device);
        state_.Clip = common;
    } else {
        state_.Clip = device;
    }
}

void TCanvas::SetClipRect(const TRect &rect)
{
    // Replaces any existing clip instead of intersecting with it.
    state_.Clip = LogicalToDevice(rect);
}

void TCanvas::ResetClip()
{
    state_.Clip.reset();
}

TRect TCanvas::ClipRect() const
{
    // Reports the clip in logical coordinates. With no clip it falls back to the device size, and
    // a device that reports 0 by 0 gets a rectangle far larger than any device.
    if (state_.Clip)
        return DeviceToLogical(*state_.Clip);
    TSize size = DeviceSize();
    if (size.cx == 0 && size.cy == 0)
        return DeviceToLogical({-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
    return DeviceToLogical({0, 0, size.cx, size.cy});
}

int TCanvas::SaveDC()
{
    // Returns the new depth, 1 for the first save, in the form RestoreDC accepts.
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool TCanvas::RestoreDC(int saved)
{
    int count = static_cast<int>(saved_.size());
    // Positive values are depths as returned by SaveDC; negative ones count back from the top.
    // With three saves, RestoreDC(-1) restores the third and keeps two, and RestoreDC(1) restores
    // the first and keeps none. Zero or out-of-range values change nothing and return false.
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return false;
    state_ = saved_[static_cast<size_t>(index)];
    saved_.resize(static_cast<size_t>(index));
    return true;
}

void TCanvas::SetWindowOrg(int x, int y)
{
    state_.WindowOrg = {x, y};
}

void TCanvas::SetViewportOrg(int x, int y)
{
    state_.ViewportOrg = {x, y};
}

// ---------------------------------------------------------------- canvas: derived operations

namespace {

// Fills with a colour, leaving the canvas's brush as it was.
void FillWith(TCanvas &canvas, const TRect &rect, TColor color)
{
    // The brush is copied out first so that style, colour and bitmap all come back afterwards.
    TBrush saved = canvas.Brush();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.Brush().SetBitmap(nullptr);
    canvas.FillRect(rect);
    canvas.Brush() = saved;
}

} // namespace

void TCanvas::FrameRect(const TRect &r)
{
    // Draws a one-pixel border in the current brush as four thin fills, with each corner covered
    // by two strips.
    if (r.IsEmpty())
        return;
    FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    // Fewer than two points draw nothing. The pen position is put back at the end, so unlike
    // LineTo, Polyline leaves it where it was.
    if (points.size() < 2)
        return;
    TPoint saved = state_.PenPos;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    MoveTo(saved.X, saved.Y);
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    // Every other pixel of the border, inverted.
    for (int x = r.Left; x < r.Right; x += 2) {
        // Corner pixels belong to the top and bottom rows. The side loop therefore starts at Top+2
        // and stops before Bottom-1, keeping the dot pattern without inverting any pixel twice.
        InvertRect({x, r.Top, x + 1, r.Top + 1});
        // In a one-pixel-high rectangle this would invert the same row a second time and cancel it
        // out.
        if (r.Bottom - 1 > r.Top)
            InvertRect({x, r.Bottom - 1, x + 1, r.Bottom});
    }
    for (int y = r.Top + 2; y < r.Bottom - 1; y += 2) {
        InvertRect({r.Left, y, r.Left + 1, y + 1});
        if (r.Right - 1 > r.Left)
            InvertRect({r.Right - 1, y, r.Right, y + 1});
    }
}

void TCanvas::TextOut(int x, int y, const std::string &text)
{
    ExtTextOut(x, y, 0, nullptr, text);
    // Only x advances, by the width of the text; y stays.
    MoveTo(x + TextWidth(text), y);
}

void TCanvas::RotatedTextOut(int x, int y, const std::string &text)
{
    // Stacks characters downward. Each is drawn one line height left of x and centred across that
    // height, and y then moves down by its width. Alignment and brush style are forced to top-left
    // and clear so glyphs paint no background, and both are restored afterwards.
    int height = TextMetrics().tmHeight;
    unsigned savedAlign = TextAlign();
    TBrushStyle savedStyle = state_.Brush.Style();
    SetTextAlign(TA_LEFT | TA_TOP);
    state_.Brush.SetStyle(bsClear);
    size_t i = 0;
    while (i < text.size()) {
        // One character (a UTF-8 sequence) at a time.
        size_t n = 1;
        // Continuation bytes have the form 10xxxxxx, so a character ends at the next byte that is
        // not one.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        std::string ch = text.substr(i, n);
        int width = TextWidth(ch);
        // Example: with a height of 16 and a character 10 wide, the character is drawn at x - 16 +
        // 3.
        ExtTextOut(x - height + std::max(0, (height - width) / 2), y, 0, nullptr, ch);
        y += width;
        i += n;
    }
    state_.Brush.SetStyle(savedStyle);
    SetTextAlign(savedAlign);
}

void TCanvas::TextRect(const TRect &rect, int x, int y, const std::string &text)
{
    // The text is always clipped to rect, and a solid brush also fills rect behind it.
    unsigned options = ETO_CLIPPED;
    if (state_.Brush.Style() == bsSolid)
        options |= ETO_OPAQUE;
    ExtTextOut(x, y, options, &rect, text);
}

void TCanvas::Draw(int x, int y, const TBitmap &bitmap)
{
    // Copies the whole bitmap at its own size, with no scaling.
    BitBlt({x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap, {0, 0}, SRCCOPY);
}

// ---------------------------------------------------------------- DrawText

namespace {

struct TPrefixedText {
    std::string text;
    // Stays -1 when there is no access key or the prefix is kept.
    int underlined = -1;  // byte offset of the character to underline
};

// The access key's character is underlined.
TPrefixedText StripPrefix(const std::string &text, bool keepPrefix)
{
    TPrefixedText out;
    if (keepPrefix) {
        out.text = text;
        return out;
    }
    // Gives the text without prefix marks and the byte offset of the key character, or npos.
    TAccessKeyCaption read = ReadAccessKeyCaption(text);
    out.text = std::move(read.Text);
    if (read.KeyAt != std::string::npos)
        out.underlined = static_cast<int>(read.KeyAt);
    return out;
}

size_t Utf8Length(unsigned char lead)
{
    // Length of a sequence from its lead byte. A stray continuation byte (0x80 to 0xBF) counts as
    // two.
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Words for wrapping: an ASCII run up to and including its spaces, or one
// non-ASCII character (Japanese text breaks between any two characters).
std::vector<std::string> SplitWords(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t start = i;
        auto lead = static_cast<unsigned char>(line[i]);
        if (lead >= 0x80) {
            // min() keeps a sequence that is cut off at the end of the line from running past it.
            i += std::min(Utf8Length(lead), line.size() - i);
        } else {
            // Example: "ab cd" splits into "ab " and "cd". Leading spaces form a word of their
            // own.
            while (i < line.size() && line[i] != ' ' && static_cast<unsigned char>(line[i]) < 0x80)
                ++i;
            while (i < line.size() && line[i] == ' ')
                ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    // CR, LF and CRLF each end one line. A trailing break leaves an empty last line, and empty
    // text gives one empty line.
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(current);
            current.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += text[i];
        }
    }
    lines.push_back(current);
    return lines;
}

std::string RemoveBreaks(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string ExpandTabs(const std::string &text)
{
    // Tab stops fall every eight bytes of output, so "ab\t" becomes "ab" plus six spaces. A
    // multibyte character counts once per byte.
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

// Drops whole characters from the end until text + "..." fits the width.
std::string Ellipsize(TCanvas &canvas, const std::string &text, int width)
{
    // Text that already fits is returned without dots. If not even "..." fits, the loop empties
    // the text and "..." alone is returned.
    if (canvas.TextWidth(text) <= width)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        size_t end = cut.size() - 1;
        // Steps back over continuation bytes so that a multibyte character is removed whole.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.erase(end);
        if (canvas.TextWidth(cut + "...") <= width)
            break;
    }
    return cut + "...";
}

} // namespace

int TCanvas::DrawText(const std::string &rawText, TRect &rect, unsigned format)
{
    // Runs in four stages. It strips the access-key prefix and expands tabs, then breaks the text
    // into lines (one forced line, or hard breaks plus optional wrapping at rect's width), then
    // ellipsizes, then either measures or draws. All three ellipsis flags cut at the end of the
    // line.
    TPrefixedText prefixed = StripPrefix(rawText, format & DT_NOPREFIX);
    std::string text = format & DT_EXPANDTABS ? ExpandTabs(prefixed.text) : prefixed.text;
    int width = rect.Width();

    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(RemoveBreaks(text));
    } else {
        for (const std::string &line : SplitLines(text)) {
            if (!(format & DT_WORDBREAK)) {
                lines.push_back(line);
                continue;
            }
            std::string current;
            for (const std::string &word : SplitWords(line)) {
                // A word moves to a new line only when the current line already holds something,
                // so a word wider than the rectangle still gets a line of its own.
                if (!current.empty() && TextWidth(current + word) > width) {
                    lines.push_back(current);
                    current.clear();
                }
                current += word;
            }
            lines.push_back(current);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (std::string &line : lines)
            line = Ellipsize(*this, line, width);

    // Each line takes the font's full height, and the return value is the number of lines times
    // that height.
    int lineHeight = TextMetrics().tmHeight;
    int textHeight = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT only measures. rect keeps its top-left corner and is resized to the widest line
    // and the total height, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string &line : lines)
            widest = std::max(widest, TextWidth(line));
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + textHeight;
        return textHeight;
    }

    int y = rect.Top;
    // Vertical centring and bottom alignment apply only to single-line text; multi-line text
    // always starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.Top + (rect.Height() - textHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.Bottom - textHeight;
    }
    // x and y are computed as top-left corners, so alignment is forced to TA_LEFT | TA_TOP for the
    // loop. It is set back only if it had to be changed.
    unsigned savedAlign = TextAlign();
    if (savedAlign != (TA_LEFT | TA_TOP))
        SetTextAlign(TA_LEFT | TA_TOP);
    // DT_NOCLIP passes no rectangle at all, so text may spill outside rect.
    unsigned options = format & DT_NOCLIP ? 0u : unsigned{ETO_CLIPPED};
    int lineStart = 0;  // byte offset of the line in the text, for the prefix underline
    for (const std::string &line : lines) {
        int lineWidth = TextWidth(line);
        int x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - lineWidth;
        ExtTextOut(x, y, options, options ? &rect : nullptr, line);
        // underlined is a byte offset into the whole prefix-stripped text. Subtracting the bytes
        // of earlier lines locates it in this line, so only the line that holds it gets an
        // underline.
        int at = prefixed.underlined - lineStart;
        if (!(format & DT_HIDEPREFIX) && at >= 0 && at < static_cast<int>(line.size())) {
            int left = x + TextWidth(line.substr(0, static_cast<size_t>(at)));
            size_t charLength = Utf8Length(static_cast<unsigned char>(line[static_cast<size_t>(at)]));
            int right = left + TextWidth(line.substr(static_cast<size_t>(at), charLength));
            // The underline is one pixel tall, one pixel below the baseline, as wide as that one
            // character, and in the font colour.
            int baseline = y + TextMetrics().tmAscent + 1;
            FillWith(*this, {left, baseline, right, baseline + 1}, state_.Font.Color());
        }
        lineStart += static_cast<int>(line.size());
        y += lineHeight;
    }
    if (savedAlign != (TA_LEFT | TA_TOP))
        SetTextAlign(savedAlign);
    return textHeight;
}

// ---------------------------------------------------------------- DrawEdge, DrawFrameControl

namespace {

struct TEdgeColors {
    TColor topLeft;
    TColor bottomRight;
};

TEdgeColors OuterColors(unsigned edge, unsigned flags)
{
    // Mono takes precedence over flat, and flat over the raised or sunken choice. BF_SOFT only
    // lightens the top-left of a raised outer ring.
    if (flags & BF_MONO)
        return {clWindowFrame, clWindowFrame};
    if (flags & BF_FLAT)
        return {clBtnShadow, clBtnShadow};
    if (edge & BDR_RAISEDOUTER)
        return {flags & BF_SOFT ? clBtnHighlight : cl3DLight, cl3DDkShadow};
    return {clBtnShadow, clBtnHighlight};
}

TEdgeColors InnerColors(unsigned edge, unsigned flags)
{
    // Same precedence as the outer ring. BF_SOFT swaps which light shade the raised inner top-left
    // uses.
    if (flags & BF_MONO)
        return {clWindow, clWindow};
    if (flags & BF_FLAT)
        return {clBtnFace, clBtnFace};
    if (edge & BDR_RAISEDINNER)
        return {flags & BF_SOFT ? cl3DLight : clBtnHighlight, clBtnShadow};
    return {cl3DDkShadow, cl3DLight};
}

// One-pixel lines on the chosen sides; the rectangle shrinks past them.
void EdgeRing(TCanvas &canvas, TRect &r, unsigned flags, TEdgeColors colors)
{
    // Right and bottom are drawn after left and top, so the bottom-right colour wins at the
    // top-right and bottom-left corners.
    if (flags & BF_LEFT)
        FillWith(canvas, {r.Left, r.Top, r.Left + 1, r.Bottom}, colors.topLeft);
    if (flags & BF_TOP)
        FillWith(canvas, {r.Left, r.Top, r.Right, r.Top + 1}, colors.topLeft);
    if (flags & BF_RIGHT)
        FillWith(canvas, {r.Right - 1, r.Top, r.Right, r.Bottom}, colors.bottomRight);
    if (flags & BF_BOTTOM)
        FillWith(canvas, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, colors.bottomRight);
    // Shrinking after drawing makes the inner ring sit just inside the outer one.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
}

} // namespace

void TCanvas::DrawEdge(TRect &rect, unsigned edge, unsigned flags)
{
    // Works on a copy, and only BF_ADJUST writes the shrunk rectangle back. Example: (0,0,20,20)
    // with an outer and an inner ring on all four sides becomes (2,2,18,18), which is also the
    // area BF_MIDDLE fills.
    TRect r = rect;
    if (edge & BDR_OUTER)
        EdgeRing(*this, r, flags, OuterColors(edge, flags));
    if (edge & BDR_INNER)
        EdgeRing(*this, r, flags, InnerColors(edge, flags));
    if ((flags & BF_MIDDLE) && !r.IsEmpty())
        FillWith(*this, r, flags & BF_MONO ? clWindow : clBtnFace);
    if (flags & BF_ADJUST)
        rect = r;
}

namespace {

// A filled triangle pointing in a direction, centred in the rectangle.
void DrawArrow(TCanvas &canvas, const TRect &r, unsigned direction, TColor color)
{
    // The triangle's half-width is a quarter of the shorter side, but at least 2. Example: a 16 by
    // 16 rectangle at the origin gives the down arrow (4,6), (12,6), (8,10).
    int size = std::max(2, std::min(r.Width(), r.Height()) / 4);
    int cx = r.Left + r.Width() / 2;
    int cy = r.Top + r.Height() / 2;
    std::vector<TPoint> p;
    switch (direction) {
    case DFCS_SCROLLUP: p = {{cx - size, cy + size / 2}, {cx + size, cy + size / 2}, {cx, cy - size / 2}}; break;
    case DFCS_SCROLLLEFT: p = {{cx + size / 2, cy - size}, {cx + size / 2, cy + size}, {cx - size / 2, cy}}; break;
    case DFCS_SCROLLRIGHT: p = {{cx - size / 2, cy - size}, {cx - size / 2, cy + size}, {cx + size / 2, cy}}; break;
    // Any direction not listed, scroll-down included, points down.
    default: p = {{cx - size, cy - size / 2}, {cx + size, cy - size / 2}, {cx, cy + size / 2}}; break;
    }
    // Pen and brush both take the glyph colour so that outline and fill match, and both are
    // restored afterwards.
    TPen savedPen = canvas.Pen();
    TBrush savedBrush = canvas.Brush();
    canvas.Pen().SetColor(color);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.Polygon(p);
    canvas.Pen() = savedPen;
    canvas.Brush() = savedBrush;
}

void DrawGlyphLines(TCanvas &canvas, const std::vector<std::vector<TPoint>> &lines, TColor color)
{
    // Glyph strokes are two pixels wide, and the pen is restored afterwards.
    TPen saved = canvas.Pen();
    canvas.Pen().SetColor(color);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(2);
    canvas.Pen().SetMode(pmCopy);
    for (const auto &line : lines)
        canvas.Polyline(line);
    canvas.Pen() = saved;
}

} // namespace

void TCanvas::DrawFrameControl(TRect &rect, unsigned type, unsigned state)
{
    // state & 0xFF picks the variant within type, and other flags in state modify it. Inactive
    // glyphs use clGrayText.
    bool pushed = state & DFCS_PUSHED;
    TColor glyph = state & DFCS_INACTIVE ? clGrayText : clBtnText;
    TRect r = rect;
    // BF_ADJUST makes each DrawEdge call shrink r to the area inside the border, which the glyph
    // code then draws in.
    unsigned edgeFlags = BF_RECT | BF_MIDDLE | BF_ADJUST | (state & DFCS_FLAT ? unsigned{BF_FLAT} : 0u) |
                         (state & DFCS_MONO ? unsigned{BF_MONO} : 0u);
    switch (type) {
    case DFC_BUTTON:
        // Radio buttons are drawn as ellipses with no edge, so r is not shrunk for them.
        if ((state & 0xFF) == DFCS_BUTTONRADIO) {
            TPen savedPen = Pen();
            TBrush savedBrush = Brush();
            Pen().SetColor(clBtnShadow);
            Brush().SetStyle(bsSolid);
            Brush().SetColor(clWindow);
            Ellipse(r);
            if (state & DFCS_CHECKED) {
                Brush().SetColor(ColorToRGB(glyph));
                Pen().SetColor(glyph);
                TRect dot = r;
                InflateRect(dot, -r.Width() / 3, -r.Height() / 3);
                Ellipse(dot);
            }
            Pen() = savedPen;
            Brush() = savedBrush;
        } else if ((state & 0xFF) == DFCS_BUTTONPUSH) {
            DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags);
        } else {
            // Every other button variant is drawn as a check box: a sunken border, a
            // window-coloured or face-coloured interior, then a tick when checked.
            DrawEdge(r, EDGE_SUNKEN, edgeFlags & ~BF_MIDDLE);
            FillWith(*this, r, pushed || (state & DFCS_INACTIVE) ? clBtnFace : clWindow);
            if (state & DFCS_CHECKED) {
                int w = r.Width(), h = r.Height();
                // The tick runs from the left middle down to three quarters of the height, then up
                // to the top right quarter.
                DrawGlyphLines(*this, {{{r.Left + w / 5, r.Top + h / 2}, {r.Left + w * 2 / 5, r.Top + h * 3 / 4},
                                        {r.Right - w / 5, r.Top + h / 4}}}, glyph);
            }
        }
        break;
    case DFC_SCROLL:
        DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags);
        // A pushed scroll button shifts its arrow one pixel down and to the right.
        if (pushed)
            OffsetRect(r, 1, 1);
        // Combo box buttons show a down arrow; other variants pass their own direction.
        DrawArrow(*this, r, (state & 0xFF) == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : (state & 0xFF), glyph);
        break;
    case DFC_CAPTION: {
        DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags);
        TRect g = r;
        // The glyph box is inset by a quarter of each side, but at least 2 pixels.
        InflateRect(g, -std::max(2, r.Width() / 4), -std::max(2, r.Height() / 4));
        switch (state & 0xFF) {
        case DFCS_CAPTIONMIN: DrawGlyphLines(*this, {{{g.Left, g.Bottom - 1}, {g.Right, g.Bottom - 1}}}, glyph); break;
        case DFCS_CAPTIONMAX:
        case DFCS_CAPTIONRESTORE: {
            TBrush saved = Brush();
            Brush().SetColor(glyph);
            Brush().SetStyle(bsSolid);
            FrameRect(g);
            Brush() = saved;
            break;
        }
        // Any other caption variant draws a cross.
        default:
            DrawGlyphLines(*this, {{{g.Left, g.Top}, {g.Right, g.Bottom}}, {{g.Left, g.Bottom}, {g.Right, g.Top}}}, glyph);
            break;
        }
        break;
    }
    case DFC_MENU:
        if ((state & 0xFF) == DFCS_MENUARROW) {
            DrawArrow(*this, r, DFCS_SCROLLRIGHT, glyph);
        } else if ((state & 0xFF) == DFCS_MENUBULLET) {
            TRect dot = r;
            InflateRect(dot, -r.Width() / 3, -r.Height() / 3);
            FillWith(*this, dot, glyph);
        } else {
            // Any other menu variant draws a tick.
            int w = r.Width(), h = r.Height();
            DrawGlyphLines(*this, {{{r.Left + w / 5, r.Top + h / 2}, {r.Left + w * 2 / 5, r.Top + h * 3 / 4},
                                    {r.Right - w / 5, r.Top + h / 4}}}, glyph);
        }
        break;
    default:
        break;
    }
    // r differs from rect only where DrawEdge shrank it or a pushed scroll button offset it.
    if (state & DFCS_ADJUSTRECT)
        rect = r;
}

// ---------------------------------------------------------------- bitmap

TBitmap::TBitmap() : data_(std::make_unique<Data>()) {}

TBitmap::TBitmap(int width, int height) : TBitmap()
{
    // Goes through SetSize, so negative sizes clamp to 0.
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;
// The pixels and the canvas painting on them move together.
TBitmap::TBitmap(TBitmap &&other) noexcept = default;
TBitmap &TBitmap::operator=(TBitmap &&other) noexcept = default;

bool TCanvas::CopyToBitmap(const TRect &, TBitmap &) { return false; }

void TBitmap::Assign(const TBitmap &other)
{
    if (this == &other)
        return;
    // Pending work on both bitmaps is flushed first so the copy sees finished pixels. The canvas
    // is then dropped, so the next Canvas() call builds a fresh one. QImage::copy makes a deep
    // copy, so the two bitmaps do not share pixels afterwards.
    other.data_->Flush();
    data_->Flush();
    data_->canvas.reset();
    data_->image = other.data_->image.copy();
    pixelFormat_ = other.pixelFormat_;
}

int TBitmap::Width() const { return data_->image.width(); }
int TBitmap::Height() const { return data_->image.height(); }
void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height)
{
    // Negative sizes count as 0, and any zero side leaves a null image. New pixels start white,
    // and the old picture is kept at the top-left, cropped if the bitmap shrinks. Example:
    // resizing 10 by 10 to 20 by 5 keeps the top five rows and whitens the rest.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    data_->Flush();
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!data_->image.isNull()) {
            QPainter p(&image);
            p.drawImage(0, 0, data_->image);
        }
    }
    // The canvas paints on this same image object, so it keeps its state.
    data_->image = std::move(image);
}

void TBitmap::LoadFromFile(const std::string &path)
{
    QImage image;
    // The file is read before anything else is touched, so a failed load throws and leaves the
    // bitmap unchanged.
    if (!image.load(ToQString(path)))
        throw EInvalidGraphic("Cannot read the picture " + path);
    data_->Flush();
    // Converted to the same 32-bit RGB format that SetSize creates.
    data_->image = image.convertToFormat(QImage::Format_RGB32);
}

TCanvas &TBitmap::Canvas()
{
    // Created on first use and kept afterwards; it paints directly into data_->image.
    if (!data_->canvas)
        data_->canvas = std::make_unique<TQtCanvas>(data_->image);
    return *data_->canvas;
}

TColor TBitmap::Pixel(int x, int y) const
{
    // Pending painting is flushed first so the pixel is current. Reads outside the bitmap return
    // clNone.
    data_->Flush();
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clNone;
    return FromQRgb(data_->image.pixel(x, y));
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
    data_->Flush();
    // Writes outside the bitmap are ignored.
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    data_->image.setPixel(x, y, ToQColor(color).rgb());
}
